/*
 * Tests the object registry, which keeps one table of named objects for each type. SetObjectName
 * numbers a taken name with a "_#NNNN" suffix and cuts long names. FindObjectByName looks up an
 * exact name and adds a reference, and ReleaseObject dispatches on the header's type to the
 * release its owner registered. The Registry fixture creates the registry before each test, and
 * afterwards releases every object made until its count reaches zero, then destroys the registry.
 * Because each lookup adds a reference, the tests release again what they found.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/memory.h"
#include "core/object.h"
#include "core/object_release.h"

namespace {

struct Registry : ::testing::Test {
    void SetUp() override { CreateObjectRegistry(); }
    void TearDown() override
    {
        // Loops until 0, because lookups in a test may have added references that the test never
        // released.
        for (void* o : made)
            while (ReleaseObject(o) > 0) {
            }
        DestroyObjectRegistry();
    }
    // A sprite-shaped record with no interface, registered under the name. Zero-filled, so
    // that the release of sprites and sounds finds no interface to release.
    InterfaceObject* Make(const char* name, u32 type = OBJ_SPRITE)
    {
        auto* o = static_cast<InterfaceObject*>(MemAlloc(1024));
        InitObjectHeader(o, type);
        SetObjectName(o, name);
        // Recorded so that TearDown releases it; a test that releases an object itself must also
        // erase it from made.
        made.push_back(o);
        return o;
    }
    std::vector<InterfaceObject*> made;
};

TEST_F(Registry, TakenNamesAreNumbered)
{
    EXPECT_STREQ(Make("a")->header.name, "a");
    // The second "a" gets the suffix _#0001 and the third _#0002; the count covers all three
    // entries.
    EXPECT_STREQ(Make("a")->header.name, "a_#0001");
    InterfaceObject* third = Make("a");
    EXPECT_STREQ(third->header.name, "a_#0002");
    EXPECT_EQ(g_RegistryCount[OBJ_SPRITE], 3);

    // Removing a_#0001 leaves one name beginning a_#, so the next a repeats a_#0002.
    ReleaseObject(made[1]);
    // Erased so that TearDown does not release it a second time.
    made.erase(made.begin() + 1);
    EXPECT_STREQ(Make("a")->header.name, "a_#0002");
}

TEST_F(Registry, LongNamesAreCut)
{
    std::string longName(300, 'x');
    // 300 characters are cut to 240; the second copy gets "_#0001" added, 240 + 6 = 246.
    EXPECT_EQ(std::strlen(Make(longName.c_str())->header.name), 240u);
    EXPECT_EQ(std::strlen(Make(longName.c_str())->header.name), 246u);
}

TEST_F(Registry, LookupIsExactAndCounted)
{
    InterfaceObject* a = Make("a");
    Make("b", OBJ_SOUND);
    // Lookup is case-sensitive, an empty name finds nothing, and "b" sits in the sound table, so
    // the sprite table never sees it.
    EXPECT_EQ(FindObjectByName("A", OBJ_SPRITE), nullptr);
    EXPECT_EQ(FindObjectByName("", OBJ_SPRITE), nullptr);
    EXPECT_EQ(FindObjectByName("b", OBJ_SPRITE), nullptr);
    EXPECT_EQ(FindObjectByName("a", OBJ_SPRITE), a);
    // The lookup's reference plus the one from creation make 2; releasing returns the 1 left.
    EXPECT_EQ(a->header.refCount, 2);
    EXPECT_EQ(ReleaseObject(a), 1u);
}

TEST_F(Registry, RenameKeepsEntryAndAllowsDuplicates)
{
    InterfaceObject* a = Make("a");
    InterfaceObject* b = Make("b");
    // Renaming moves no entry: the count stays 2, and a lookup of "a" returns the first entry made
    // with that name.
    SetObjectName(b, "a");
    EXPECT_EQ(g_RegistryCount[OBJ_SPRITE], 2);
    EXPECT_STREQ(b->header.name, "a");
    EXPECT_EQ(FindObjectByName("a", OBJ_SPRITE), a);
    ReleaseObject(a);
}

TEST_F(Registry, RemovingKeepsEntriesPacked)
{
    Make("one");
    InterfaceObject* two = Make("two");
    Make("three");
    ReleaseObject(two);
    made.erase(made.begin() + 1);
    // Removing "two" shifts "three" down a slot; the slot freed after the last entry is zeroed,
    // which the type 0 shows.
    RegistryEntry* table = g_RegistryTables[OBJ_SPRITE];
    EXPECT_EQ(g_RegistryCount[OBJ_SPRITE], 2);
    EXPECT_STREQ(table[0].name, "one");
    EXPECT_STREQ(table[1].name, "three");
    EXPECT_EQ(table[2].type, 0u);
}

TEST_F(Registry, GrowsPastOneStep)
{
    for (int i = 0; i < 200; ++i)
        Make(("n" + std::to_string(i)).c_str());
    EXPECT_EQ(g_RegistryCount[OBJ_SPRITE], 200);
    // After 200 entries the capacity stays a multiple of the step of 64.
    EXPECT_EQ(g_RegistryCapacity[OBJ_SPRITE] % 64, 0);
    void* found = FindObjectByName("n150", OBJ_SPRITE);
    EXPECT_EQ(found, made[150]);
    ReleaseObject(found);
}

TEST(ReleaseDispatch, TypesWithoutReleaseDoNothing)
{
    ObjectHeader h{};
    // Types with nothing registered return 0 and leave refCount alone.
    for (u32 type : {0u, 13u, 14u, 15u, 21u, 29u, 99u}) {
        h.type = type;
        h.refCount = 1;
        EXPECT_EQ(ReleaseObject(&h), 0u);
        EXPECT_EQ(h.refCount, 1);
    }
}

TEST(Memory, ZeroFilledWithSlack)
{
    // Even a request of 0 bytes returns memory with 64 zero bytes; MemFree also accepts null.
    auto* p = static_cast<unsigned char*>(MemAlloc(0));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(p[i], 0);
    MemFree(p);
    MemFree(nullptr);
}

// ReleaseObject reaches the release its type's owner registered; a type nobody registered
// releases as nothing.
TEST_F(Registry, ReleaseGoesThroughTheRegisteredReleaseOfTheType)
{
    constexpr u32 TYPE = OBJECT_TYPE_SLOTS - 1;
    // Static, because the release below is a captureless lambda; only that kind converts to the
    // function pointer RegisterObjectRelease takes.
    static void* released = nullptr;
    released = nullptr;
    auto* o = static_cast<ObjectHeader*>(MemAlloc(sizeof(ObjectHeader)));
    InitObjectHeader(o, TYPE);
    EXPECT_EQ(ReleaseObject(o), 0u);
    EXPECT_EQ(o->refCount, 1);

    RegisterObjectRelease(TYPE, [](void* object) -> u32 {
        released = object;
        return 7;
    });
    EXPECT_EQ(ReleaseObject(o), 7u);
    EXPECT_EQ(released, o);
    // Unregistered again so that the last slot holds nothing registered for later tests.
    RegisterObjectRelease(TYPE, nullptr);
    MemFree(o);
}

}  // namespace

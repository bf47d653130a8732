// Engine objects: the common header, type codes, the release dispatch and the name registry.
#pragma once
#include "platform/types.h"

enum ObjectType : u32 {
    OBJ_NONE = 0,
    OBJ_MESH = 1,
    OBJ_SPRITE = 2,
    OBJ_MATERIAL = 3,
    OBJ_MESH_LIST = 4,
    OBJ_LIGHT = 5,
    OBJ_FRAME = 6,
    OBJ_ANIM_TRACK = 7,
    OBJ_ANIM_SET = 8,
    OBJ_MORPH_SET = 9,
    OBJ_MORPH_CONTROLLER = 10,
    OBJ_MATERIAL_TRACK = 11,
    OBJ_MATERIAL_ANIM_SET = 12,
    OBJ_MODEL = 16,
    OBJ_RESERVED_17 = 17,
    OBJ_SOUND = 18,
    OBJ_CHP_NODE = 19,
    OBJ_CHP_ANIMATION = 20,
};

constexpr int OBJECT_TYPE_SLOTS = 30;
constexpr int OBJECT_NAME_SIZE = 260;

struct ObjectHeader {
    char name[OBJECT_NAME_SIZE];
    u32 type;
    i32 refCount;
};
static_assert(sizeof(ObjectHeader) == 268);

struct RegistryEntry {
    char name[OBJECT_NAME_SIZE];
    u32 type;  // 0 marks a free entry
    ObjectHeader* object;
};

extern RegistryEntry** g_RegistryTables;
extern i32 g_RegistryCount[OBJECT_TYPE_SLOTS];
extern i32 g_RegistryCapacity[OBJECT_TYPE_SLOTS];

// Allocates the 30-slot table (device set-up) and frees it with every array (shutdown).
void CreateObjectRegistry();
void DestroyObjectRegistry();

u32 ReleaseObject(void* object);
void* AddRefObject(void* object);
void SetObjectName(void* object, const char* name);
void UnregisterObject(void* object);
void* FindObjectByName(const char* name, u32 type);

// Starts a freshly allocated record: header name cleared, type set, one reference.
void InitObjectHeader(void* object, u32 type);

// The common tail of every release: one reference less; at the last one the object is
// unregistered and the caller frees what it holds. Returns the remaining count.
i32 DropObjectReference(ObjectHeader* header);

template <class T>
T* FindObject(const char* name, u32 type)
{
    return static_cast<T*>(FindObjectByName(name, type));
}

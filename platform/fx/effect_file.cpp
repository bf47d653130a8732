/*
 * Parses effect text line by line into an EffectFile: parameter declarations, shared common
 * sources, and techniques of numbered passes with render states and vertex and fragment sources.
 * The Parser splits the text into line views in its constructor, and Run walks them, handing each
 * line that is not blank or a comment to Statement as words. Block moves the same line counter
 * through a {{ ... }} source, so Run resumes after it. Pass lines attach to the last technique,
 * and state and source lines to its last pass. The first error stops parsing and is reported with
 * its line number, after which Finish checks that every technique and pass is complete.
 */
#include "platform/fx/effect_file.h"

#include <cstring>
#include <string_view>

#include "platform/gfx/d3d_constants.h"
#include "platform/gfx/device_state.h"

namespace plat {

namespace {

// This is 1 MiB; larger input is refused before parsing.
constexpr size_t MAX_FILE_SIZE = 1u << 20;
constexpr size_t MAX_PARAMETERS = 256;
constexpr u32 MAX_ARRAY = 1024;
constexpr size_t MAX_TEXTURES = 8;  // device samplers 8 to 15
constexpr size_t MAX_TECHNIQUES = 64;
constexpr size_t MAX_PASSES = 64;
constexpr size_t MAX_STATES = 64;

// Pairs a name with the number it stands for. TYPES stores ParameterType as u32 so that one Lookup
// serves both tables.
struct Symbol {
    const char* name;
    u32 value;
};

// Values a state line may name; the names do not collide across the kinds.
constexpr Symbol STATE_VALUES[] = {
    {"FALSE", 0},
    {"TRUE", 1},
    {"NONE", D3DCULL_NONE},
    {"CW", D3DCULL_CW},
    {"CCW", D3DCULL_CCW},
    {"POINT", D3DFILL_POINT},
    {"WIREFRAME", D3DFILL_WIREFRAME},
    {"SOLID", D3DFILL_SOLID},
    {"ZERO", D3DBLEND_ZERO},
    {"ONE", D3DBLEND_ONE},
    {"SRCCOLOR", D3DBLEND_SRCCOLOR},
    {"INVSRCCOLOR", D3DBLEND_INVSRCCOLOR},
    {"SRCALPHA", D3DBLEND_SRCALPHA},
    {"INVSRCALPHA", D3DBLEND_INVSRCALPHA},
    {"DESTALPHA", D3DBLEND_DESTALPHA},
    {"INVDESTALPHA", D3DBLEND_INVDESTALPHA},
    {"DESTCOLOR", D3DBLEND_DESTCOLOR},
    {"INVDESTCOLOR", D3DBLEND_INVDESTCOLOR},
    {"NEVER", D3DCMP_NEVER},
    {"LESS", D3DCMP_LESS},
    {"EQUAL", D3DCMP_EQUAL},
    {"LESSEQUAL", D3DCMP_LESSEQUAL},
    {"GREATER", D3DCMP_GREATER},
    {"NOTEQUAL", D3DCMP_NOTEQUAL},
    {"GREATEREQUAL", D3DCMP_GREATEREQUAL},
    {"ALWAYS", D3DCMP_ALWAYS},
    {"ADD", D3DBLENDOP_ADD},
    {"SUBTRACT", D3DBLENDOP_SUBTRACT},
    {"REVSUBTRACT", D3DBLENDOP_REVSUBTRACT},
    {"MIN", D3DBLENDOP_MIN},
    {"MAX", D3DBLENDOP_MAX},
};

constexpr Symbol TYPES[] = {
    {"float", static_cast<u32>(ParameterType::Float)},     {"float2", static_cast<u32>(ParameterType::Float2)},
    {"float3", static_cast<u32>(ParameterType::Float3)},   {"float4", static_cast<u32>(ParameterType::Float4)},
    {"float4x4", static_cast<u32>(ParameterType::Matrix)}, {"int", static_cast<u32>(ParameterType::Int)},
    {"texture", static_cast<u32>(ParameterType::Texture)},
};

// Does an exact, case-sensitive linear search, so "true" does not match "TRUE".
template <size_t N>
bool Lookup(const Symbol (&table)[N], std::string_view name, u32* value)
{
    for (const Symbol& s : table)
        if (name == s.name) {
            *value = s.value;
            return true;
        }
    return false;
}

// Carriage returns are stripped only at the end, so lines of CRLF text still compare equal to
// "{{", "}}" and the keywords.
std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// Splits at runs of spaces and tabs, with no quoting. A line that is not blank yields at least one
// word, which Statement relies on for w[0].
std::vector<std::string_view> Words(std::string_view s)
{
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
            ++i;
        const size_t start = i;
        while (i < s.size() && s[i] != ' ' && s[i] != '\t')
            ++i;
        if (i > start)
            words.push_back(s.substr(start, i - start));
    }
    return words;
}

// Accepts a C-style identifier of 1 to 64 characters that starts with a letter or underscore.
bool IsIdentifier(std::string_view s)
{
    if (s.empty() || s.size() > 64 || !(isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_'))
        return false;
    for (char c : s)
        if (!(isalnum(static_cast<unsigned char>(c)) || c == '_'))
            return false;
    return true;
}

// Names the device and the effect layer declare themselves.
bool IsReserved(std::string_view s)
{
    // Only Sampler0 to Sampler3 are reserved; Sampler4 and up remain usable.
    return s.starts_with("plat_") || s.starts_with("gl_") || s == "outColor" || s == "Parameters" ||
           (s.size() == 8 && s.starts_with("Sampler") && s[7] >= '0' && s[7] <= '3');
}

// Reads decimal, or hexadecimal after 0x, with no sign. With at most 10 characters, the u64 total
// cannot overflow before the range check. "0x1F" gives 31; "4294967296" passes the length test but
// fails the 32-bit check; "0x" alone fails at the x.
bool ParseNumber(std::string_view s, u32* value)
{
    if (s.empty() || s.size() > 10)
        return false;
    u64 v = 0;
    const bool hex = s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X');
    for (char c : hex ? s.substr(2) : s) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return false;
        v = v * (hex ? 16 : 10) + digit;
    }
    if (v > 0xFFFFFFFFu)
        return false;
    *value = static_cast<u32>(v);
    return true;
}

class Parser {
public:
    // The lines are views into text, which must outlive the parser. Splitting while start <= size
    // keeps a final empty line after a trailing newline, and empty text still gives one line.
    Parser(std::string_view text, EffectFile* out) : out_(out)
    {
        size_t start = 0;
        while (start <= text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string_view::npos)
                end = text.size();
            lines_.push_back(text.substr(start, end - start));
            start = end + 1;
        }
    }

    bool Run(std::string* error)
    {
        // line_ is a member so that Block can move it forward; after a failure it stays on the
        // line that failed.
        for (line_ = 0; line_ < lines_.size(); ++line_) {
            const std::string_view s = Trim(lines_[line_]);
            // Blank lines and lines starting with # or // are skipped only here; inside a block,
            // Block copies such lines as source.
            if (s.empty() || s[0] == '#' || s.starts_with("//"))
                continue;
            if (!Statement(Words(s)))
                break;
        }
        if (!message_.empty()) {
            *error = "line " + std::to_string(line_ + 1) + ": " + message_;
            return false;
        }
        // Errors from Finish concern the whole file and carry no line number. On success, error is
        // set to the empty message.
        Finish();
        *error = message_;
        return message_.empty();
    }

private:
    bool Fail(std::string message)
    {
        message_ = std::move(message);
        return false;
    }

    bool Statement(const std::vector<std::string_view>& w)
    {
        const std::string_view keyword = w[0];
        if (keyword == "parameter")
            return Parameter(w);
        if (keyword == "common") {
            // Accepts common, common vertex or common fragment, and each may appear only once.
            if (w.size() > 2)
                return Fail("common takes at most a stage");
            EffectFileSource* target = &out_->common;
            if (w.size() == 2 && w[1] == "vertex")
                target = &out_->commonVertex;
            else if (w.size() == 2 && w[1] == "fragment")
                target = &out_->commonFragment;
            else if (w.size() == 2)
                return Fail("unknown stage");
            if (!target->text.empty())
                return Fail("second common block for the same stage");
            return Block(target);
        }
        if (keyword == "technique") {
            // Technique names must be unique.
            if (w.size() != 2 || !IsIdentifier(w[1]))
                return Fail("technique needs a name");
            for (const auto& t : out_->techniques)
                if (t.name == w[1])
                    return Fail("technique named twice");
            if (out_->techniques.size() == MAX_TECHNIQUES)
                return Fail("too many techniques");
            out_->techniques.push_back({std::string(w[1]), {}});
            return true;
        }
        if (keyword == "pass") {
            if (out_->techniques.empty())
                return Fail("pass outside a technique");
            auto& passes = out_->techniques.back().passes;
            u32 n = 0;
            // Pass numbers must run 0, 1, 2 within each technique, so starting with pass 1, or
            // writing pass 0 twice, fails.
            if (w.size() != 2 || !ParseNumber(w[1], &n) || n != passes.size())
                return Fail("passes are numbered 0, 1, 2, ... in order");
            if (passes.size() == MAX_PASSES)
                return Fail("too many passes");
            passes.emplace_back();
            return true;
        }
        EffectFilePass* pass = CurrentPass();
        if (keyword == "state") {
            // A state line has the form state NAME VALUE. A wrong word count or an unknown name
            // leaves state at 0, which is reported as an unknown state.
            u32 state = w.size() == 3 ? RenderStateByName(w[1]) : 0;
            u32 value = 0;
            if (!pass)
                return Fail("state outside a pass");
            if (!state)
                return Fail("unknown render state");
            // The value may be a symbol such as INVSRCALPHA or a number, so states without named
            // values still take numbers.
            if (!Lookup(STATE_VALUES, w[2], &value) && !ParseNumber(w[2], &value))
                return Fail("bad state value");
            if (pass->states.size() == MAX_STATES)
                return Fail("too many states");
            pass->states.push_back({state, value});
            return true;
        }
        if (keyword == "vertex" || keyword == "fragment") {
            if (!pass)
                return Fail(std::string(keyword) + " outside a pass");
            EffectFileSource& target = keyword == "vertex" ? pass->vertex : pass->fragment;
            // A pass takes either one vertex source or "vertex pretransformed", not both, and one
            // fragment source.
            if (!target.text.empty() || (keyword == "vertex" && pass->pretransformed))
                return Fail("second " + std::string(keyword) + " program in a pass");
            // "vertex pretransformed" marks a pass without a vertex program; CreateEffect then
            // builds that pass from its fragment source alone.
            if (keyword == "vertex" && w.size() == 2 && w[1] == "pretransformed") {
                pass->pretransformed = true;
                return true;
            }
            if (w.size() != 1)
                return Fail("unexpected words after " + std::string(keyword));
            return Block(&target);
        }
        return Fail("unknown statement");
    }

    EffectFilePass* CurrentPass()
    {
        if (out_->techniques.empty() || out_->techniques.back().passes.empty())
            return nullptr;
        return &out_->techniques.back().passes.back();
    }

    bool Parameter(const std::vector<std::string_view>& w)
    {
        u32 type = 0;
        if (w.size() < 3 || !Lookup(TYPES, w[1], &type))
            return Fail("parameter needs a type and a name");
        EffectFileParameter p;
        p.type = static_cast<ParameterType>(type);
        std::string_view name = w[2];
        // An array is written as name[N] with N from 1 to 1024, as in lights[4]. Textures cannot
        // be arrays.
        if (const size_t open = name.find('['); open != std::string_view::npos) {
            if (name.back() != ']' || !ParseNumber(name.substr(open + 1, name.size() - open - 2), &p.count) ||
                p.count == 0 || p.count > MAX_ARRAY || p.type == ParameterType::Texture)
                return Fail("bad array size");
            p.array = true;
            name = name.substr(0, open);
        }
        if (!IsIdentifier(name) || IsReserved(name))
            return Fail("bad parameter name");
        p.name = std::string(name);
        for (const auto& other : out_->parameters)
            if (other.name == p.name)
                return Fail("parameter named twice");
        // Options after the name apply only to textures. A later option of the same kind overrides
        // an earlier one, so "point linear" ends up linear.
        for (size_t i = 3; i < w.size(); ++i) {
            if (p.type != ParameterType::Texture)
                return Fail("only textures take sampler options");
            if (w[i] == "point" || w[i] == "linear")
                p.linear = w[i] == "linear";
            else if (w[i] == "wrap" || w[i] == "clamp" || w[i] == "mirror")
                p.address = w[i] == "wrap"    ? D3DTADDRESS_WRAP
                            : w[i] == "clamp" ? D3DTADDRESS_CLAMP
                                              : D3DTADDRESS_MIRROR;
            else
                return Fail("unknown sampler option");
        }
        size_t textures = 0;
        for (const auto& other : out_->parameters)
            textures += other.type == ParameterType::Texture;
        // The limits are checked after all other checks: 256 parameters in all, at most 8 of them
        // textures.
        if (out_->parameters.size() == MAX_PARAMETERS || (p.type == ParameterType::Texture && textures == MAX_TEXTURES))
            return Fail("too many parameters");
        out_->parameters.push_back(std::move(p));
        return true;
    }

    // A "{{" line, the source, and a "}}" line.
    bool Block(EffectFileSource* target)
    {
        // The opening marker must be on the very next line, with only spaces or tabs around it.
        if (++line_ >= lines_.size() || Trim(lines_[line_]) != "{{")
            return Fail("expected {{ on the next line");
        const size_t first = line_ + 1;
        std::string text;
        for (++line_; line_ < lines_.size(); ++line_) {
            if (Trim(lines_[line_]) == "}}") {
                // An empty block is stored as one newline so its text is still non-empty. The
                // duplicate and completeness checks rely on non-empty text to tell that a block
                // was given.
                target->text = text.empty() ? "\n" : text;
                target->line = static_cast<int>(first + 1);
                return true;
            }
            text.append(lines_[line_]);
            text.push_back('\n');
        }
        // When no closing line is found, the error points back at the {{ line, which has index
        // first - 1.
        line_ = first - 1;
        return Fail("block without }}");
    }

    // Only the first problem found is reported.
    void Finish()
    {
        if (out_->techniques.empty()) {
            Fail("no technique");
            return;
        }
        for (const auto& t : out_->techniques) {
            if (t.passes.empty()) {
                Fail("technique " + t.name + " has no pass");
                return;
            }
            for (size_t i = 0; i < t.passes.size(); ++i)
                if ((!t.passes[i].pretransformed && t.passes[i].vertex.text.empty()) ||
                    t.passes[i].fragment.text.empty()) {
                    Fail("pass " + std::to_string(i) + " of " + t.name + " needs a vertex and a fragment program");
                    return;
                }
        }
    }

    EffectFile* out_;
    std::vector<std::string_view> lines_;
    size_t line_ = 0;
    std::string message_;
};

}  // namespace

bool ParseEffectFile(const void* data, size_t size, EffectFile* out, std::string* error)
{
    const char* text = static_cast<const char*>(data);
    *out = EffectFile{};
    if (!data || size == 0) {
        *error = "empty effect";
        return false;
    }
    // A first byte of 0x80 or above is refused as not text, before the size and NUL checks.
    if (static_cast<u8>(text[0]) >= 0x80) {
        *error = "line 1: scrambled or binary data";
        return false;
    }
    if (size > MAX_FILE_SIZE || std::memchr(text, 0, size)) {
        *error = "not an effect text";
        return false;
    }
    return Parser(std::string_view(text, size), out).Run(error);
}

}  // namespace plat

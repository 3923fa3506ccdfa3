/*
 * Loads animation sets from a DirectX .x file and poses mesh frames from them. Load reads a script
 * block whose AnimationSrc property opens the file. ParseObject then walks its objects, building a
 * set per AnimationSet and a track per Animation, and ReadKeys turns each AnimationKey's packed
 * bytes into shared key vectors, raising the set's length to its latest key time. AnimatedMesh
 * binds every track to a mesh frame by name. When played, cAnimationSet::Apply chooses a time for
 * each track, and cAnimationTrack::Apply sets the frame's transform from its rotation, scale and
 * position keys, or from matrix keys, which override them.
 */
#include "Display/Animation.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "Core/AssetManager.h"
#include "Core/DataBuffer.h"
#include "Core/FatalError.h"
#include "Core/Log.h"
#include "Display/AnimatedMesh.h"
#include "Display/XFileObjects.h"

namespace {

const char* const KEYWORD_ANIM_SET = "AnimSet";
const char* const KEYWORD_ANIMATION_SRC = "AnimationSrc";
const char* const KEYWORD_ANIMATED_MESH = "AnimatedMesh";
const char* const KEYWORD_LOOP = "Loop";
const char* const KEYWORD_LOOP_TIME = "LoopTime";

// Key type codes as an AnimationKey's data holds them; any other code, 3 included, makes ReadKeys
// drop the object.
enum EKeyType {
    KEY_ROTATION = 0,
    KEY_SCALE = 1,
    KEY_POSITION = 2,
    KEY_MATRIX = 4,
};
// The float count each key of a type must declare; ReadRawKeys refuses a key that declares any
// other.
const uint32_t ROTATION_VALUES = 4;
const uint32_t VECTOR_VALUES = 3;
const uint32_t MATRIX_VALUES = 16;

struct AnimationOptions {
    uint32_t m_OpenClosed;
    uint32_t m_PositionQuality;
};

// Reads an AnimationKey's packed data with every count checked against what
// is left of it.
class KeyReader {
public:
    KeyReader(const unsigned char* bytes, DWORD size) : m_pBytes(bytes), m_Left(size) {}

    bool Dword(uint32_t& value) { return Copy(&value, sizeof(value)); }
    // The count is checked against the key type's count before this is called, so it is at most 16
    // and the byte size cannot overflow.
    bool Floats(float* values, uint32_t count) { return Copy(values, count * sizeof(float)); }

private:
    bool Copy(void* out, size_t size)
    {
        // A read past the end fails without moving the position or writing to out.
        if (size > m_Left)
            return false;
        std::memcpy(out, m_pBytes, size);
        m_pBytes += size;
        m_Left -= size;
        return true;
    }

    const unsigned char* m_pBytes;
    size_t m_Left;
};

// One key as the file holds it: its time and its values.
struct RawKey {
    uint32_t m_Time;
    std::vector<float> m_Values;
};

// Each key is a time, a value count and that many floats. One bad key fails the whole call, and
// ReadKeys then keeps none of the object's keys.
bool ReadRawKeys(KeyReader& reader, uint32_t count, uint32_t valuesPerKey, std::vector<RawKey>& keys)
{
    for (uint32_t i = 0; i < count; ++i) {
        RawKey key;
        uint32_t values = 0;
        if (!reader.Dword(key.m_Time) || !reader.Dword(values) || values != valuesPerKey)
            return false;
        key.m_Values.resize(values);
        if (!reader.Floats(key.m_Values.data(), values))
            return false;
        keys.push_back(std::move(key));
    }
    return true;
}

// Per millisecond towards the next key; keys at one time count one apart.
float StepsBetween(uint32_t from, uint32_t to)
{
    // The subtraction is done in 64 bits so that a key earlier than the one before it gives a
    // negative step rather than a wrapped one: from 100 to 60 gives -40.
    const float steps = static_cast<float>(static_cast<int64_t>(to) - static_cast<int64_t>(from));
    return steps == 0.0f ? 1.0f : steps;
}

std::shared_ptr<const std::vector<cRotateKey>> RotationKeys(const std::vector<RawKey>& raw)
{
    auto keys = std::make_shared<std::vector<cRotateKey>>();
    for (const RawKey& key : raw) {
        // The file writes w, x, y, z; the inverse rotation is the one applied.
        const std::vector<float>& v = key.m_Values;
        keys->push_back({key.m_Time, D3DXQUATERNION(-v[1], -v[2], -v[3], v[0])});
    }
    return keys;
}

std::shared_ptr<const std::vector<cVectorKey>> VectorKeys(const std::vector<RawKey>& raw)
{
    auto keys = std::make_shared<std::vector<cVectorKey>>();
    for (const RawKey& key : raw)
        keys->push_back({key.m_Time, D3DXVECTOR3(key.m_Values.data()), D3DXVECTOR3(0, 0, 0)});
    // The last key keeps a zero delta. KeyAt never blends from it, since it has no next key.
    for (size_t i = 0; i + 1 < keys->size(); ++i) {
        cVectorKey& key = (*keys)[i];
        const cVectorKey& next = (*keys)[i + 1];
        // With values 0 at time 0 and 10 at time 40, the first key's delta is 10 / 40 = 0.25 per
        // millisecond.
        key.m_Delta = (next.m_Value - key.m_Value) / StepsBetween(key.m_Time, next.m_Time);
    }
    return keys;
}

std::shared_ptr<const std::vector<cMatrixKey>> MatrixKeys(const std::vector<RawKey>& raw)
{
    auto keys = std::make_shared<std::vector<cMatrixKey>>();
    for (const RawKey& key : raw)
        keys->push_back({key.m_Time, D3DXMATRIX(key.m_Values.data()), D3DXMATRIX()});
    // Each element moves linearly towards the next key. The last key's delta is never read.
    for (size_t i = 0; i + 1 < keys->size(); ++i) {
        cMatrixKey& key = (*keys)[i];
        const cMatrixKey& next = (*keys)[i + 1];
        key.m_Delta = (next.m_Matrix - key.m_Matrix) / StepsBetween(key.m_Time, next.m_Time);
    }
    return keys;
}

// The key a time falls on: the last at or before it. A time before every
// key holds the first; `blend` tells whether there is a next key to move
// towards.
template <class Key>
size_t KeyAt(const std::vector<Key>& keys, uint32_t time, bool& blend)
{
    // Every key is scanned without assuming order, and the last match in file order wins. With
    // keys at 0, 40 and 80, time 50 gives index 1 with a blend, and time 90 gives index 2 without
    // one.
    size_t found = 0;
    bool any = false;
    for (size_t i = 0; i < keys.size(); ++i) {
        if (keys[i].m_Time <= time) {
            found = i;
            any = true;
        }
    }
    blend = any && found + 1 < keys.size();
    return found;
}

float Elapsed(uint32_t time, uint32_t keyTime)
{
    // Only called when the key's time is at or before the time, so the unsigned difference does
    // not wrap.
    return static_cast<float>(time - keyTime);
}

D3DXVECTOR3 VectorAt(const std::vector<cVectorKey>& keys, uint32_t time, bool interpolate)
{
    bool blend = false;
    const cVectorKey& key = keys[KeyAt(keys, time, blend)];
    if (!interpolate || !blend)
        return key.m_Value;
    // With keys 0 at time 0 and 10 at time 40, time 20 gives 0 + 0.25 * 20 = 5.
    return key.m_Value + key.m_Delta * Elapsed(time, key.m_Time);
}

D3DXQUATERNION RotationAt(const std::vector<cRotateKey>& keys, uint32_t time, bool interpolate)
{
    bool blend = false;
    const size_t index = KeyAt(keys, time, blend);
    const cRotateKey& key = keys[index];
    if (!interpolate || !blend || keys[index + 1].m_Time <= key.m_Time)
        return key.m_Quat;
    const cRotateKey& next = keys[index + 1];
    // The key at 40, the next at 80 and time 50 give a fraction of 10 / 40 = 0.25, and the
    // rotation is slerped a quarter of the way.
    const float fraction = Elapsed(time, key.m_Time) / static_cast<float>(next.m_Time - key.m_Time);
    D3DXQUATERNION blended;
    D3DXQuaternionSlerp(&blended, &key.m_Quat, &next.m_Quat, fraction);
    return blended;
}

D3DXMATRIX MatrixAt(const std::vector<cMatrixKey>& keys, uint32_t time, bool interpolate)
{
    bool blend = false;
    const cMatrixKey& key = keys[KeyAt(keys, time, blend)];
    if (!interpolate || !blend)
        return key.m_Matrix;
    // Unlike rotations, matrices are blended element by element, so a blended matrix need not be a
    // pure rotation.
    return key.m_Matrix + key.m_Delta * Elapsed(time, key.m_Time);
}

template <class Key>
bool HasKeys(const std::shared_ptr<const std::vector<Key>>& keys)
{
    // A null pointer means the track never received keys of that type.
    return keys != nullptr && !keys->empty();
}

} // namespace

// --- tracks and sets

void cAnimationTrack::Apply(uint32_t time, bool interpolate) const
{
    // A track bound to no frame poses nothing.
    if (m_pFrame == nullptr)
        return;
    // With D3DX's row vectors, multiplying in this order applies the rotation first, then the
    // scale, then the translation.
    if (HasKeys(m_RotationKeys) || HasKeys(m_ScaleKeys) || HasKeys(m_PositionKeys)) {
        D3DXMATRIX pose;
        D3DXMatrixIdentity(&pose);
        if (HasKeys(m_RotationKeys)) {
            const D3DXQUATERNION rotation = RotationAt(*m_RotationKeys, time, interpolate);
            D3DXMATRIX matrix;
            D3DXMatrixRotationQuaternion(&matrix, &rotation);
            pose *= matrix;
        }
        if (HasKeys(m_ScaleKeys)) {
            const D3DXVECTOR3 scale = VectorAt(*m_ScaleKeys, time, interpolate);
            D3DXMATRIX matrix;
            D3DXMatrixScaling(&matrix, scale.x, scale.y, scale.z);
            pose *= matrix;
        }
        if (HasKeys(m_PositionKeys)) {
            const D3DXVECTOR3 position = VectorAt(*m_PositionKeys, time, interpolate);
            D3DXMATRIX matrix;
            D3DXMatrixTranslation(&matrix, position.x, position.y, position.z);
            pose *= matrix;
        }
        m_pFrame->m_matTransform = pose;
    }
    // Matrix keys replace any pose built from the other three kinds.
    if (HasKeys(m_MatrixKeys))
        m_pFrame->m_matTransform = MatrixAt(*m_MatrixKeys, time, interpolate);
}

void cAnimationSet::Apply(uint32_t time, bool interpolate) const
{
    // With a length of 80 and a time of 100, a closed track plays time 20 with blending. An open
    // track is given 100 unwrapped, so KeyAt holds its last key. A set of length 0 holds every
    // track at its first key.
    for (const cAnimationTrack& track : m_Tracks) {
        if (m_Length == 0)
            track.Apply(0, false);
        else if (time >= m_Length && track.m_Closed == 0)
            track.Apply(time, false);
        else
            track.Apply(time % m_Length, interpolate);
    }
}

// --- cAnimation

cAnimation::cAnimation()
{
    cAnimation::Init();
}

bool cAnimation::Init()
{
    CStdInterface::Init();
    m_Sets.clear();
    return true;
}

bool cAnimation::Load(CDataBuffer& reader)
{
    // An animation loads only once. Only a block that reads through marks it initialised and
    // ready.
    if (m_bInitialised)
        return false;
    Init();
    if (!ReadBlock(reader, KEYWORD_ANIM_SET))
        return false;
    m_bInitialised = true;
    m_bReady = true;
    return true;
}

bool cAnimation::ReadProperty(CDataBuffer& reader)
{
    // Loop and LoopTime look sets up among those already loaded, so in the script they must follow
    // AnimationSrc. Otherwise the set is reported as not found and the block ends.
    if (CAsset::ReadProperty(reader))
        return true;
    if (reader.Match(KEYWORD_LOOP))
        return ReadLoop(reader);
    if (reader.Match(KEYWORD_LOOP_TIME))
        return ReadLoopTime(reader);
    if (!reader.Match(KEYWORD_ANIMATION_SRC))
        return false;

    const std::string fileName = reader.GetString();
    // A file that cannot be read is only logged, and the block goes on with whatever sets exist.
    if (!LoadAnimations(fileName))
        g_Log.Write("Unable to read the animation file " + fileName);
    // Without a mesh to bind to, the block ends here.
    if (!reader.Match(KEYWORD_ANIMATED_MESH))
        return false;
    cMesh* mesh = nullptr;
    g_AssetManager.GetAsset(reader.GetString(), mesh, true);
    BindToMesh(*mesh);
    return true;
}

bool cAnimation::ReadLoop(CDataBuffer& reader)
{
    // Both tokens are read before the lookup, so they are consumed even when the set is missing.
    const std::string name = reader.GetString();
    const bool closed = reader.GetBool();
    cAnimationSet* set = FindSetOrLog(name);
    if (set == nullptr)
        return false;
    // This overrides whatever the file's AnimationOptions set for each track, since the file has
    // already been read.
    for (cAnimationTrack& track : set->m_Tracks)
        track.m_Closed = closed ? 1 : 0;
    return true;
}

// A set plays until its length is below its time scale times its clock: a
// scale of 0 or below (or one that is no number) never gets there, and a
// diving pedestrian would leap for good. Such a line is refused and logged,
// and the set keeps the speed it had, as if the line were not there.
bool cAnimation::ReadLoopTime(CDataBuffer& reader)
{
    const std::string name = reader.GetString();
    // The line and the token as written are taken before the float is read, so the log can quote
    // them.
    const uint32_t line = reader.GetLine();
    const std::string written = reader.PeekString();
    float scale = 0.0f;
    const bool number = reader.GetFiniteFloat(scale);
    cAnimationSet* set = FindSetOrLog(name);
    if (set == nullptr)
        return false;
    if (number && scale > 0.0f) {
        set->m_TimeScale = scale;
        return true;
    }
    const std::string file = CurrentScriptFile();
    const std::string place = file.empty() ? "in " + m_Name : DescribeScriptPlace(file, line);
    char kept[32];
    std::snprintf(kept, sizeof kept, "%g", static_cast<double>(set->m_TimeScale));
    g_Log.Write(std::string(KEYWORD_LOOP_TIME) + " " + (written.empty() ? "(nothing)" : written) +
                " of animation set " + name + " " + place + " is not a number above 0, refused; the set plays at " +
                kept);
    // True after a refusal, so the block reads on; only a missing set ends it.
    return true;
}

bool cAnimation::LoadAnimations(const std::string& fileName)
{
    XFileObjects file;
    if (!file.Open(fileName))
        return false;
    // Top-level objects start with no set and no track. Each is released once parsed.
    while (IDirectXFileData* data = file.NextTopLevelObject()) {
        ParseObject(*data, -1, -1);
        data->Release();
    }
    return true;
}

// `set` and `track` index the set and track being read (-1: none yet); the
// objects below an AnimationSet or an Animation read into the new one.
void cAnimation::ParseObject(IDirectXFileData& data, int set, int track)
{
    const GUID* type = nullptr;
    if (FAILED(data.GetType(&type)))
        return;
    std::string name = XFileObjects::NameOf(data);
    if (name.empty())
        name = cMesh::NO_NAME;

    if (*type == TID_D3DRMAnimationSet) {
        cAnimationSet added;
        added.m_Name = name;
        m_Sets.push_back(std::move(added));
        // Sets and tracks are held by index, not by reference: a later push_back may move them.
        set = static_cast<int>(m_Sets.size()) - 1;
        track = -1;
    } else if (*type == TID_D3DRMAnimation && set >= 0) {
        cAnimationTrack added;
        added.m_AnimationName = name;
        m_Sets[set].m_Tracks.push_back(std::move(added));
        track = static_cast<int>(m_Sets[set].m_Tracks.size()) - 1;
    } else if (track >= 0) {
        cAnimationTrack& current = m_Sets[set].m_Tracks[track];
        if (*type == TID_D3DRMAnimationKey) {
            ReadKeys(data, m_Sets[set], current);
            return;
        }
        if (*type == TID_D3DRMAnimationOptions) {
            const AnimationOptions* options = XFileObjects::DataAs<AnimationOptions>(data);
            if (options != nullptr) {
                // An open-closed value of 0 marks the track closed, and cAnimationSet::Apply then
                // wraps its time.
                current.m_Closed = options->m_OpenClosed == 0 ? 1 : 0;
                current.m_PositionQuality = options->m_PositionQuality != 0 ? 1 : 0;
            }
            return;
        }
        if (*type == TID_D3DRMFrame) {
            current.m_FrameName = name;
            return;
        }
    }
    // Any other object is passed over, and its children are read into the same set and track.
    XFileObjects::ForEachChild(data, [&](IDirectXFileData& child) { ParseObject(child, set, track); });
}

void cAnimation::ReadKeys(IDirectXFileData& data, cAnimationSet& set, cAnimationTrack& track)
{
    const unsigned char* bytes = nullptr;
    DWORD size = 0;
    if (!XFileObjects::DataBytes(data, bytes, size))
        return;
    KeyReader reader(bytes, size);
    uint32_t keyType = 0;
    uint32_t count = 0;
    if (!reader.Dword(keyType) || !reader.Dword(count))
        return;

    uint32_t valuesPerKey = 0;
    switch (keyType) {
    case KEY_ROTATION: valuesPerKey = ROTATION_VALUES; break;
    case KEY_SCALE:
    case KEY_POSITION: valuesPerKey = VECTOR_VALUES; break;
    case KEY_MATRIX: valuesPerKey = MATRIX_VALUES; break;
    default: return;
    }
    std::vector<RawKey> raw;
    if (!ReadRawKeys(reader, count, valuesPerKey, raw))
        return;
    // The length only grows, across every track and key type of the set, and only from keys read
    // in full.
    for (const RawKey& key : raw) {
        if (key.m_Time > set.m_Length)
            set.m_Length = key.m_Time;
    }
    // A second key object of the same type on one track replaces the first.
    switch (keyType) {
    case KEY_ROTATION: track.m_RotationKeys = RotationKeys(raw); break;
    case KEY_SCALE: track.m_ScaleKeys = VectorKeys(raw); break;
    case KEY_POSITION: track.m_PositionKeys = VectorKeys(raw); break;
    default: track.m_MatrixKeys = MatrixKeys(raw); break;
    }
}

// A set a script names that the file lacks is most likely misspelt: say so,
// since the block ends there.
cAnimationSet* cAnimation::FindSetOrLog(const std::string& name)
{
    cAnimationSet* set = FindSet(name.c_str());
    if (set == nullptr)
        g_Log.Write("Animation set " + name + " not found in " + m_Name);
    return set;
}

cAnimationSet* cAnimation::FindSet(const char* name)
{
    if (name == nullptr)
        return nullptr;
    // Names are searched linearly, and the first set with the name wins.
    for (cAnimationSet& set : m_Sets) {
        if (set.m_Name == name)
            return &set;
    }
    return nullptr;
}

void cAnimation::BindToMesh(cMesh& mesh)
{
    // Every track of every set gets the frame the mesh finds by its frame name, replacing any
    // earlier binding.
    for (cAnimationSet& set : m_Sets) {
        for (cAnimationTrack& track : set.m_Tracks)
            track.m_pFrame = mesh.FindFrame(track.m_FrameName.c_str());
    }
}

/*
 * RecordingFSound stands in for the FSOUND backend: the constructor installs it through
 * FSoundPlatform::SetBackend and the destructor removes it. Each backend call it receives is
 * stored as a text line such as "Init(44100,32,0)", and tests read these lines with TakeCalls or
 * count them by name. A few results can be set up in advance: queued Init and Stream_Play results,
 * file names treated as missing, whether a channel is playing, and a stream's length. Samples and
 * streams get fake handles from counters, and end callbacks are stored so that EndStream can fire
 * them later.
 */
#include "Sound/RecordingFSound.h"

#include <cstdint>
#include <sstream>

#include "Sound/Sound.h"
#include "platform/fsound/FSoundPlatform.h"

namespace {

// Handles print as A<n> (samples), S<n> (streams) and null.
std::string Name(const void* handle, char prefix)
{
    // A null handle prints as "null". Any other handle prints as the prefix followed by its
    // integer value, so sample handle 3 prints as "A3".
    if (!handle)
        return "null";
    return prefix + std::to_string(reinterpret_cast<uintptr_t>(handle));
}

// Prints three components separated by spaces inside parentheses, for example "(1 2 3)". A null
// pointer prints as "null".
std::string Vector(const float* v)
{
    if (!v)
        return "null";
    std::ostringstream out;
    out << "(" << v[0] << " " << v[1] << " " << v[2] << ")";
    return out.str();
}

template <typename... Args>
std::string Call(const char* name, const Args&... args)
{
    std::ostringstream out;
    out << name << "(";
    // The fold puts the separator before each argument. It starts empty and becomes a comma after
    // the first argument, so Call("StopSound", 4) gives "StopSound(4)" and a call with no
    // arguments gives "Name()".
    const char* separator = "";
    ((out << separator << args, separator = ","), ...);
    out << ")";
    return out.str();
}

// A null source leaves the destination unchanged, so the listener keeps its earlier values for any
// vector that was passed as null.
void Copy(float* to, const float* from)
{
    if (!from)
        return;
    to[0] = from[0];
    to[1] = from[1];
    to[2] = from[2];
}

} // namespace

RecordingFSound::RecordingFSound()
{
    // From here until the destructor, the platform's FSOUND calls come to this object.
    FSoundPlatform::SetBackend(this);
}

// A stream the game still plays to its end goes with the recording: a later
// recording numbers its streams from 1 again.
RecordingFSound::~RecordingFSound()
{
    // StopAll runs while this object is still the backend, so any stop calls it makes are recorded
    // here rather than sent nowhere.
    g_Sound.StopAll();
    FSoundPlatform::SetBackend(nullptr);
}

std::vector<std::string> RecordingFSound::TakeCalls()
{
    std::vector<std::string> calls;
    // Swapping empties m_Calls, so the next TakeCalls returns only the calls made after this one.
    calls.swap(m_Calls);
    return calls;
}

int RecordingFSound::TakeCallCount(const std::string& name)
{
    return CountCalls(TakeCalls(), name);
}

int RecordingFSound::CountCalls(const std::vector<std::string>& calls, const std::string& name)
{
    int count = 0;
    for (const std::string& call : calls)
        count += call.compare(0, name.size() + 1, name + "(") == 0 ? 1 : 0;
    return count;
}

void RecordingFSound::Record(const std::string& call)
{
    m_Calls.push_back(call);
}

signed char RecordingFSound::SetMinHardwareChannels(int min)
{
    Record(Call("SetMinHardwareChannels", min));
    return TRUE;
}

signed char RecordingFSound::Init(int mixRate, int maxChannels, unsigned int flags)
{
    Record(Call("Init", mixRate, maxChannels, flags));
    // With no queued result Init succeeds. Otherwise each queued value is returned once, in order,
    // so a test can make the first attempt fail and the retry succeed.
    if (m_InitResults.empty())
        return TRUE;
    const signed char result = m_InitResults.front();
    m_InitResults.pop_front();
    return result;
}

void RecordingFSound::Close()
{
    Record("Close()");
}

void RecordingFSound::Update()
{
    Record("Update()");
}

void RecordingFSound::SetSFXMasterVolume(int volume)
{
    Record(Call("SetSFXMasterVolume", volume));
}

signed char RecordingFSound::SetVolumeAbsolute(int channel, int volume)
{
    Record(Call("SetVolumeAbsolute", channel, volume));
    return TRUE;
}

signed char RecordingFSound::StopSound(int channel)
{
    Record(Call("StopSound", channel));
    return TRUE;
}

signed char RecordingFSound::SetPaused(int channel, signed char paused)
{
    // The cast makes the flag print as a number instead of a raw character.
    Record(Call("SetPaused", channel, static_cast<int>(paused)));
    return TRUE;
}

signed char RecordingFSound::SetLoopMode(int channel, unsigned int loopMode)
{
    Record(Call("SetLoopMode", channel, loopMode));
    return TRUE;
}

signed char RecordingFSound::SetFrequency(int channel, int frequency)
{
    Record(Call("SetFrequency", channel, frequency));
    return TRUE;
}

signed char RecordingFSound::IsPlaying(int channel)
{
    Record(Call("IsPlaying", channel));
    return m_bPlaying;
}

int RecordingFSound::GetChannelsPlaying()
{
    Record("GetChannelsPlaying()");
    return 0;
}

FSOUND_SAMPLE* RecordingFSound::SampleLoad(int index, const char* name, unsigned int mode, int offset, int length)
{
    std::ostringstream hexMode;
    // The mode is recorded in hex so its flag bits are readable.
    hexMode << std::hex << "0x" << mode;
    Record(Call("Sample_Load", index, name, hexMode.str(), offset, length));
    // The call is still recorded, but a name in m_MissingFiles gets a null handle.
    if (m_MissingFiles.count(name))
        return nullptr;
    // Handles are counter values turned into pointers and are never dereferenced. They serve only
    // to tell samples apart in the recorded text.
    return reinterpret_cast<FSOUND_SAMPLE*>(static_cast<uintptr_t>(m_NextSample++));
}

signed char RecordingFSound::SampleSetDefaults(FSOUND_SAMPLE* sample, int frequency, int volume, int pan,
                                               int priority)
{
    Record(Call("Sample_SetDefaults", Name(sample, 'A'), frequency, volume, pan, priority));
    return TRUE;
}

signed char RecordingFSound::SampleSetMinMaxDistance(FSOUND_SAMPLE* sample, float minDistance, float maxDistance)
{
    Record(Call("Sample_SetMinMaxDistance", Name(sample, 'A'), minDistance, maxDistance));
    return TRUE;
}

int RecordingFSound::PlaySoundEx(int channel, FSOUND_SAMPLE* sample, FSOUND_DSPUNIT* dsp, signed char startPaused)
{
    Record(Call("PlaySoundEx", channel, Name(sample, 'A'), Name(dsp, 'D'), static_cast<int>(startPaused)));
    // Each PlaySoundEx call hands out the next channel number from the shared counter.
    return m_NextChannel++;
}

void RecordingFSound::SetListenerAttributes(const float* position, const float* velocity, float forwardX,
                                            float forwardY, float forwardZ, float topX, float topY, float topZ)
{
    // Only the call's name is recorded. The listener's vectors are kept in fields for tests to
    // inspect.
    Record("3D_Listener_SetAttributes()");
    Copy(m_ListenerPosition, position);
    Copy(m_ListenerVelocity, velocity);
    const float forward[] = {forwardX, forwardY, forwardZ};
    const float top[] = {topX, topY, topZ};
    Copy(m_ListenerForward, forward);
    Copy(m_ListenerTop, top);
}

signed char RecordingFSound::Set3DAttributes(int channel, const float* position, const float* velocity)
{
    Record(Call("3D_SetAttributes", channel, Vector(position), Vector(velocity)));
    return TRUE;
}

signed char RecordingFSound::Set3DMinMaxDistance(int channel, float minDistance, float maxDistance)
{
    Record(Call("3D_SetMinMaxDistance", channel, minDistance, maxDistance));
    return TRUE;
}

FSOUND_STREAM* RecordingFSound::StreamOpen(const char* name, unsigned int mode, int offset, int length)
{
    Record(Call("Stream_Open", name, mode, offset, length));
    if (m_MissingFiles.count(name))
        return nullptr;
    return reinterpret_cast<FSOUND_STREAM*>(static_cast<uintptr_t>(m_NextStream++));
}

int RecordingFSound::StreamPlay(int channel, FSOUND_STREAM* stream)
{
    Record(Call("Stream_Play", channel, Name(stream, 'S')));
    // Queued results come first, one per call. Once the queue is empty, Stream_Play gives out the
    // next channel number, just as PlaySoundEx does.
    if (m_StreamPlayResults.empty())
        return m_NextChannel++;
    const int result = m_StreamPlayResults.front();
    m_StreamPlayResults.pop_front();
    return result;
}

signed char RecordingFSound::StreamStop(FSOUND_STREAM* stream)
{
    Record(Call("Stream_Stop", Name(stream, 'S')));
    return TRUE;
}

signed char RecordingFSound::StreamClose(FSOUND_STREAM* stream)
{
    Record(Call("Stream_Close", Name(stream, 'S')));
    return TRUE;
}

int RecordingFSound::StreamGetLength(FSOUND_STREAM* stream)
{
    Record(Call("Stream_GetLength", Name(stream, 'S')));
    return 0;
}

int RecordingFSound::StreamGetLengthMs(FSOUND_STREAM* stream)
{
    Record(Call("Stream_GetLengthMs", Name(stream, 'S')));
    return m_StreamLengthMs;
}

int RecordingFSound::StreamGetTime(FSOUND_STREAM* stream)
{
    Record(Call("Stream_GetTime", Name(stream, 'S')));
    return 0;
}

signed char RecordingFSound::StreamSetTime(FSOUND_STREAM* stream, int milliseconds)
{
    Record(Call("Stream_SetTime", Name(stream, 'S'), milliseconds));
    return TRUE;
}

signed char RecordingFSound::StreamSetMode(FSOUND_STREAM* stream, unsigned int mode)
{
    Record(Call("Stream_SetMode", Name(stream, 'S'), mode));
    return TRUE;
}

signed char RecordingFSound::StreamSetEndCallback(FSOUND_STREAM* stream, FSOUND_STREAMCALLBACK callback,
                                                  void* userData)
{
    // The callback and user data are recorded only as present or null, because their pointer
    // values change from run to run.
    Record(Call("Stream_SetEndCallback", Name(stream, 'S'), callback ? "callback" : "null",
                userData ? "data" : "null"));
    // A later registration for the same stream replaces the earlier one. A null callback is stored
    // too, and EndStream then refuses to fire it.
    m_EndCallbacks[stream] = {callback, userData};
    return TRUE;
}

bool RecordingFSound::EndStream(FSOUND_STREAM* stream)
{
    const auto found = m_EndCallbacks.find(stream);
    if (found == m_EndCallbacks.end() || found->second.first == nullptr)
        return false;
    // Fires the stored callback the way a stream end would, with a null buffer and length 0. It
    // returns false when the stream has no callback to fire.
    found->second.first(stream, nullptr, 0, found->second.second);
    return true;
}

signed char RecordingFSound::StreamSetBufferSize(int milliseconds)
{
    Record(Call("Stream_SetBufferSize", milliseconds));
    return TRUE;
}

signed char RecordingFSound::StreamNetSetBufferProperties(int bufferSize, int prebufferPercent, int rebufferPercent)
{
    Record(Call("Stream_Net_SetBufferProperties", bufferSize, prebufferPercent, rebufferPercent));
    return TRUE;
}

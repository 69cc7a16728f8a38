#pragma once

// A bare LV2 host over the built plug-in's binary, speaking to it as Ardour and jalv do: it sends the
// transport as a `time:Position` of its own making (the framework's LV2 host always adds `time:beat`,
// which those hosts never send) and reads the parameter values the plug-in reports back as
// `patch:Set`, which is all such a host knows of them.

#include <dlfcn.h>

#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "support/Lv2Headers.h"

namespace velk::test
{

class BareLv2Host
{
public:
    // What a `time:Position` from Ardour or jalv holds: the bar and the beat within it, no `time:beat`.
    struct Position
    {
        long long frame = 0;
        bool rolling = false;
        long long bar = 0;         // from 0
        float barBeat = 0.0f;      // beats of `beatUnit` into the bar
        float beatsPerBar = 4.0f;
        int beatUnit = 4;
        float bpm = 120.0f;
        bool placed = true;        // false: only the sample time and the speed, as jalv sends before a timebase master speaks
    };

    // The plug-in's ports as its framework lays them out: the audio outputs, then the event input and
    // output, the latency, the free-wheeling and the enabled ports.
    static constexpr int numOutputs = 2;
    static constexpr uint32_t eventsIn = numOutputs, eventsOut = numOutputs + 1, latencyPort = numOutputs + 2,
                              freeWheelingPort = numOutputs + 3, enabledPort = numOutputs + 4;

    BareLv2Host (const char* binary, double sampleRate, int maxBlock) : maxBlockLength (maxBlock)
    {
        library = dlopen (binary, RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr)
            return;
        const auto entry = reinterpret_cast<const LV2_Descriptor* (*) (uint32_t)> (dlsym (library, "lv2_descriptor"));
        descriptor = entry != nullptr ? entry (0) : nullptr;
        if (descriptor == nullptr)
            return;

        mapFeature = { this, [] (LV2_URID_Map_Handle h, const char* uri) { return static_cast<BareLv2Host*> (h)->map (uri); } };
        unmapFeature = { this, [] (LV2_URID_Unmap_Handle h, LV2_URID urid) { return static_cast<BareLv2Host*> (h)->unmap (urid); } };
        options = { { LV2_OPTIONS_INSTANCE, 0, map (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), map (LV2_ATOM__Int), &maxBlockLength },
                    { LV2_OPTIONS_INSTANCE, 0, map (LV2_BUF_SIZE__minBlockLength), sizeof (int32_t), map (LV2_ATOM__Int), &minBlockLength },
                    { LV2_OPTIONS_INSTANCE, 0, map (LV2_BUF_SIZE__sequenceSize), sizeof (int32_t), map (LV2_ATOM__Int), &sequenceSize },
                    { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr } };
        featureList = { { LV2_URID__map, &mapFeature }, { LV2_URID__unmap, &unmapFeature },
                        { LV2_OPTIONS__options, options.data() }, { LV2_BUF_SIZE__boundedBlockLength, nullptr } };
        for (auto& f : featureList)
            features.push_back (&f);
        features.push_back (nullptr);

        handle = descriptor->instantiate (descriptor, sampleRate, "", features.data());
        if (handle == nullptr)
            return;

        audio.assign ((size_t) numOutputs, std::vector<float> ((size_t) maxBlock));
        for (uint32_t c = 0; c < (uint32_t) numOutputs; ++c)
            descriptor->connect_port (handle, c, audio[c].data());
        inBuffer.resize ((size_t) sequenceSize / sizeof (uint64_t));
        outBuffer.resize ((size_t) sequenceSize / sizeof (uint64_t));
        descriptor->connect_port (handle, eventsIn, inBuffer.data());
        descriptor->connect_port (handle, eventsOut, outBuffer.data());
        descriptor->connect_port (handle, latencyPort, &latency);
        descriptor->connect_port (handle, freeWheelingPort, &freeWheeling);
        descriptor->connect_port (handle, enabledPort, &enabled);
        lv2_atom_forge_init (&forge, &mapFeature);
        descriptor->activate (handle);
    }

    ~BareLv2Host()
    {
        if (handle != nullptr)
        {
            descriptor->deactivate (handle);
            descriptor->cleanup (handle);
        }
        // The library stays loaded: the framework inside it keeps threads of its own.
    }

    bool ready() const { return handle != nullptr; }

    // Runs one block of `numSamples`, sending the position when one is given, and gathers what the plug-in
    // reports of its parameters. Returns the first output channel.
    const std::vector<float>& run (int numSamples, const Position* position = nullptr)
    {
        lv2_atom_forge_set_buffer (&forge, reinterpret_cast<uint8_t*> (inBuffer.data()), inBuffer.size() * sizeof (uint64_t));
        LV2_Atom_Forge_Frame sequence;
        lv2_atom_forge_sequence_head (&forge, &sequence, 0);
        if (position != nullptr)
            writePosition (*position);
        lv2_atom_forge_pop (&forge, &sequence);

        auto* out = reinterpret_cast<LV2_Atom_Sequence*> (outBuffer.data());
        out->atom.type = map (LV2_ATOM__Chunk);
        out->atom.size = (uint32_t) (outBuffer.size() * sizeof (uint64_t) - sizeof (LV2_Atom));

        descriptor->run (handle, (uint32_t) numSamples);
        readReports();
        block.assign (audio[0].begin(), audio[0].begin() + numSamples);
        return block;
    }

    // Restores one of the plug-in's programs as a host loads the preset that names it.
    bool restoreProgram (int index, const std::string& pluginUri)
    {
        program = index;
        programKey = map ((pluginUri + ":Program").c_str());
        stateKey = 0;
        return restore();
    }

    // Restores a state block the plug-in wrote (its text form), as a host loads a session.
    bool restoreState (const std::string& text, const std::string& pluginUri)
    {
        stateText = text;
        stateKey = map ((pluginUri + ":StateString").c_str());
        programKey = 0;
        return restore();
    }

    // The values the plug-in has reported, by parameter URI.
    std::map<std::string, float> reported;
    int reports = 0;

    LV2_URID map (const char* uri)
    {
        const auto found = urids.find (uri);
        if (found != urids.end())
            return found->second;
        uris.push_back (uri);
        return urids[uri] = (LV2_URID) uris.size();
    }

    const char* unmap (LV2_URID urid) const { return urid >= 1 && urid <= uris.size() ? uris[urid - 1].c_str() : nullptr; }

private:
    void writePosition (const Position& p)
    {
        lv2_atom_forge_frame_time (&forge, 0);
        LV2_Atom_Forge_Frame object;
        lv2_atom_forge_object (&forge, &object, 0, map (LV2_TIME__Position));
        lv2_atom_forge_key (&forge, map (LV2_TIME__frame));
        lv2_atom_forge_long (&forge, p.frame);
        lv2_atom_forge_key (&forge, map (LV2_TIME__speed));
        lv2_atom_forge_float (&forge, p.rolling ? 1.0f : 0.0f);
        if (! p.placed)
        {
            lv2_atom_forge_pop (&forge, &object);
            return;
        }
        lv2_atom_forge_key (&forge, map (LV2_TIME__bar));
        lv2_atom_forge_long (&forge, p.bar);
        lv2_atom_forge_key (&forge, map (LV2_TIME__barBeat));
        lv2_atom_forge_float (&forge, p.barBeat);
        lv2_atom_forge_key (&forge, map (LV2_TIME__beatUnit));
        lv2_atom_forge_int (&forge, p.beatUnit);
        lv2_atom_forge_key (&forge, map (LV2_TIME__beatsPerBar));
        lv2_atom_forge_float (&forge, p.beatsPerBar);
        lv2_atom_forge_key (&forge, map (LV2_TIME__beatsPerMinute));
        lv2_atom_forge_float (&forge, p.bpm);
        lv2_atom_forge_pop (&forge, &object);
    }

    void readReports()
    {
        const auto* out = reinterpret_cast<const LV2_Atom_Sequence*> (outBuffer.data());
        if (out->atom.type != map (LV2_ATOM__Sequence))
            return;
        for (const auto* event = lv2_atom_sequence_begin (&out->body); ! lv2_atom_sequence_is_end (&out->body, out->atom.size, event);
             event = lv2_atom_sequence_next (event))
        {
            if (event->body.type != map (LV2_ATOM__Object))
                continue;
            const auto* object = reinterpret_cast<const LV2_Atom_Object*> (&event->body);
            if (object->body.otype != map (LV2_PATCH__Set))
                continue;
            const LV2_Atom* property = nullptr;
            const LV2_Atom* value = nullptr;
            lv2_atom_object_get (object, map (LV2_PATCH__property), &property, map (LV2_PATCH__value), &value, 0);
            if (property == nullptr || value == nullptr || property->type != map (LV2_ATOM__URID)
                || value->type != map (LV2_ATOM__Float))
                continue;
            const auto* uri = unmap (reinterpret_cast<const LV2_Atom_URID*> (property)->body);
            if (uri == nullptr)
                continue;
            reported[uri] = reinterpret_cast<const LV2_Atom_Float*> (value)->body;
            ++reports;
        }
    }

    bool restore()
    {
        const auto* state = static_cast<const LV2_State_Interface*> (descriptor->extension_data (LV2_STATE__interface));
        if (state == nullptr)
            return false;
        const auto retrieve = [] (LV2_State_Handle h, uint32_t key, size_t* size, uint32_t* type, uint32_t* flags) -> const void*
        {
            auto& self = *static_cast<BareLv2Host*> (h);
            *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
            if (key != 0 && key == self.programKey)
            {
                *size = sizeof (int32_t);
                *type = self.map (LV2_ATOM__Int);
                return &self.program;
            }
            if (key != 0 && key == self.stateKey)
            {
                *size = self.stateText.size() + 1;
                *type = self.map (LV2_ATOM__String);
                return self.stateText.c_str();
            }
            return nullptr;
        };
        return state->restore (handle, retrieve, this, 0, features.data()) == LV2_STATE_SUCCESS;
    }

    void* library = nullptr;
    const LV2_Descriptor* descriptor = nullptr;
    LV2_Handle handle = nullptr;
    std::map<std::string, LV2_URID> urids;
    std::deque<std::string> uris;   // stable: the plug-in may keep what unmap gave it
    LV2_URID_Map mapFeature {};
    LV2_URID_Unmap unmapFeature {};
    int32_t maxBlockLength = 512, minBlockLength = 1, sequenceSize = 1 << 16;
    std::vector<LV2_Options_Option> options;
    std::vector<LV2_Feature> featureList;
    std::vector<const LV2_Feature*> features;
    std::vector<std::vector<float>> audio;
    std::vector<float> block;
    std::vector<uint64_t> inBuffer, outBuffer;   // 64-bit aligned, as atoms must be
    float latency = 0.0f, freeWheeling = 0.0f, enabled = 1.0f;
    LV2_Atom_Forge forge {};
    int32_t program = 0;
    LV2_URID programKey = 0, stateKey = 0;
    std::string stateText;
};

} // namespace velk::test

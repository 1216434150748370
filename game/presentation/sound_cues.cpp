/*
 * Binds each cue field to its name in the content file and gathers the clips behind the cues. A
 * new sound needs a line in Reflect and a place in one of the lists in AllClips; the compiler
 * notices neither omission.
 */
#include "game/presentation/sound_cues.h"

namespace game
{

void SoundCues::Reflect(platform::FieldVisitor& v)
{
    using platform::Required;
    Field(v, "PickUp", PickUp, Required);
    Field(v, "Drop", Drop, Required);
    Field(v, "WoodInPlot", WoodInPlot, Required);
    Field(v, "Built", Built, Required);
    Field(v, "Callout", Callout, Required);
    Field(v, "VisitorPays", VisitorPays, Required);
    Field(v, "Coin", Coin, Required);
    Field(v, "Purchase", Purchase, Required);
    Field(v, "Refused", Refused, Required);
    Field(v, "PanelOpen", PanelOpen, Required);
    Field(v, "PanelClose", PanelClose, Required);
    Field(v, "Tap", Tap, Required);
    Field(v, "GateCoin", GateCoin, Required);
    Field(v, "GateOpen", GateOpen, Required);
    Field(v, "Trip", Trip, Required);
    Field(v, "TutorialStep", TutorialStep, Required);
    Field(v, "TutorialDone", TutorialDone, Required);
    Field(v, "HoverboardOn", HoverboardOn, Required);
    Field(v, "HoverboardOff", HoverboardOff, Required);
    Field(v, "ForestMusic", ForestMusic, Required);
    Field(v, "BeachMusic", BeachMusic, Required);
    Field(v, "ForestAmbience", ForestAmbience, Required);
    Field(v, "BeachAmbience", BeachAmbience, Required);
    // These limits repeat the ranges noted beside the fields in the header, so the two have to
    // change together.
    Field(v, "StackPitchStep", StackPitchStep, platform::Between(0, 0.5));
    Field(v, "MaxStackPitch", MaxStackPitch, platform::Between(1, 4));
    Field(v, "GatePitchRise", GatePitchRise, platform::Between(0, 2));
    Field(v, "ZoneFade", ZoneFade, platform::Between(0, 10));
}

// Returns borrowed pointers, sounds first and then loops. Duplicates stay: two cues sharing one
// sound give its clip twice, which matters to a caller adding up sizes. Unset cues are skipped, so
// the list can be shorter than the 23 fields.
std::vector<const platform::SoundClip*> SoundCues::AllClips() const
{
    std::vector<const platform::SoundClip*> clips;
    for (const platform::Sound* s :
         {PickUp, Drop, WoodInPlot, Built, Callout, VisitorPays, Coin, Purchase, Refused, PanelOpen,
          PanelClose, Tap, GateCoin, GateOpen, Trip, TutorialStep, TutorialDone, HoverboardOn, HoverboardOff})
        if (s)
            clips.push_back(&s->Clip());
    // A loop of its own, because MusicLoop and Sound pointers cannot share one braced list.
    for (const platform::MusicLoop* m : {ForestMusic, BeachMusic, ForestAmbience, BeachAmbience})
        if (m)
            clips.push_back(&m->Clip());
    return clips;
}

} // namespace game

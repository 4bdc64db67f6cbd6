/*
 * Plays randomly varied sounds with a minimum gap between them. OnCreate finds or adds the source,
 * and PlayRandomized picks a clip, sets up the source, starts it in one of three ways and records
 * the time that the next call is checked against.
 */
#include "library/effects/AudioSourcePlus.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"
#include "library/foundation/Extenders.h"

namespace library {

void AudioSourcePlus::OnCreate() {
    engine::AudioSource* source = GetComponent<engine::AudioSource>();
    if (source == nullptr) source = &Owner().AddComponent<engine::AudioSource>();
    // Stops the source from starting by itself; playback here begins in PlayRandomized.
    source->SetPlayOnCreate(false);
    Source = source;
}

void AudioSourcePlus::OnEnable() {
    // The reset comes before the play, or a quick disable and enable would lose the PlayOnEnable
    // sound to the cooldown.
    ResetCooldown();
    if (PlayOnEnable) PlayRandomized(1.0f);
}

void AudioSourcePlus::PlayRandomized(float volumeScale) {
    if (AudioClips.empty()) return;
    const double now = engine::Time::GameTime();
    // With a cooldown of 0.15, a play at 10.0 s blocks one at 10.1 s but not one at 10.2 s. After
    // a reset the last time is minus infinity, so the gap is infinite and passes.
    if (now - _lastPlayTime < Cooldown) return;
    engine::AudioSource* source = Source.Get();
    if (source == nullptr) return;

    const auto index = engine::Random::Range(0, static_cast<int32_t>(AudioClips.size()));
    const engine::AudioClipAsset* clip = AudioClips[static_cast<std::size_t>(index)].Get();
    source->SetClip(clip != nullptr ? clip->Clip() : nullptr);
    source->SetPitch(Vector2Extender::GetRandom(Pitch));
    source->SetPanStereo(Vector2Extender::GetRandom(StereoPan));
    if (PlayOneShot) {
        source->PlayOneShot(source->Clip(), volumeScale);
    } else if ((Delay - engine::Vector2(0, 0)).SqrMagnitude() < 1e-10f) {
        // A delay range with both ends within about 0.00001 s of zero counts as no delay.
        source->Play();
    } else {
        source->PlayDelayed(Vector2Extender::GetRandom(Delay));
    }
    // Reached only once the source has been told to play, so calls that return early do not start
    // a cooldown.
    _lastPlayTime = now;
}

void AudioSourcePlus::DeclareFields(engine::Declaration<AudioSourcePlus>& d) {
    d.Field("AudioClips", &AudioSourcePlus::AudioClips)
        .Field("PlayOnEnable", &AudioSourcePlus::PlayOnEnable)
        .Field("PlayOneShot", &AudioSourcePlus::PlayOneShot)
        .Field("Delay", &AudioSourcePlus::Delay)
        .Field("Pitch", &AudioSourcePlus::Pitch)
        .Field("StereoPan", &AudioSourcePlus::StereoPan)
        .Field("Cooldown", &AudioSourcePlus::Cooldown)
        .Method("PlayRandomized", static_cast<void (AudioSourcePlus::*)()>(&AudioSourcePlus::PlayRandomized))
        .Method("ResetCooldown", &AudioSourcePlus::ResetCooldown);
}

}  // namespace library

GR_REGISTER_COMPONENT(library::AudioSourcePlus);

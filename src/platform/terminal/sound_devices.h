#pragma once
// The device outputs behind makeToneOutput. Each opener returns nullptr when
// its device is missing or refuses us; an output stops its tone when it is
// destroyed.

#include <functional>
#include <memory>
#include <thread>

#include "platform/terminal/sound.h"

// The PC speaker's input device (tone events; needs write access to it).
std::unique_ptr<ToneOutput> openSpeakerDevice();
// The tone ioctl of a Linux virtual console: the controlling terminal, when
// it is one. No other console is tried: its speaker is not the player's.
std::unique_ptr<ToneOutput> openConsoleTone();
// A square wave on the sound card's default device; nullptr when the program
// was built without ALSA.
std::unique_ptr<ToneOutput> openPcmTone();

// Starts a thread with every signal blocked, so that the game's signal
// handlers always run on the game's thread.
std::thread startQuietThread(std::function<void()> body);

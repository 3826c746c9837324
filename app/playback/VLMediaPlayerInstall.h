#pragma once

// Puts the music player of the application delegate behind the hooks the
// delegate's launch and the base screens call (VLMediaPlayerHooks).

#include <memory>

class VLPelloranAppDelegate;

void installMediaPlayer(const std::shared_ptr<VLPelloranAppDelegate>& delegate);
/// Takes the hooks away again (tests).
void uninstallMediaPlayer();

/*
 * Stops both timers when the state goes, so neither fires afterwards.
 */
#include "app/playback/VLMusicPlayState.h"

#include "platform/foundation/Timer.h"

VLMusicPlayState::~VLMusicPlayState() {
    if (timer) timer->invalidate();
    if (hideProgressAnimationTimer) hideProgressAnimationTimer->invalidate();
}

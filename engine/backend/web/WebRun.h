// The browser build's run: the same start-up as runApplication (resources,
// data folder, renderer, view, launch), then the frame loop handed to the
// browser's animation frame, which calls it once per display refresh.
//
// runInBrowser returns as soon as the loop is installed (or with 1 when the
// start failed); everything the loop needs lives on the heap for the life of
// the page. Start it only after the data folder has been read back from the
// browser's storage.
#pragma once

#include "engine/backend/Backend.h"
#include "engine/backend/RunOptions.h"

namespace engine {

class Application;

// A window on the page's canvas (#canvas): sized by the page's CSS at the
// device's pixel ratio, redrawn through WebGL; mouse and touch are the single
// touch, Escape and the browser's back gesture the back key.
Backend* createWebBackend();

int runInBrowser(Application& app, const RunOptions& options);

// Queues the back key for the next frame (the page calls it when the
// browser's own back gesture fires).
void queueBrowserBack();

}  // namespace engine

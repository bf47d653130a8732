// Render calls of the application frame whose definitions come with the rendering base;
// app/pending_render_entries.cpp stands in for them until it lands.
#pragma once

// Pumps, applies a pending screen-mode change, presents: 0 to go on, -1 to end the loop.
int PresentFrame();

/*
 * One blocking GLib iteration, bounded by a one-shot timer.
 */
#include "platform/win/main_loop_wait.h"

#include <glib.h>

namespace plat::win {
namespace {

gboolean NoteTimeout(gpointer fired)
{
    *static_cast<bool*>(fired) = true;
    return G_SOURCE_REMOVE;
}

}  // namespace

void WaitOnMainContext(u32 timeoutMs)
{
    bool fired = false;
    guint timer = g_timeout_add(timeoutMs, NoteTimeout, &fired);
    g_main_context_iteration(nullptr, TRUE);
    // Something else woke the wait; removing the timer stops it from later writing to the gone
    // `fired`.
    if (!fired)
        g_source_remove(timer);
}

}  // namespace plat::win

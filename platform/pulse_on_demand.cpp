// The PulseAudio client functions that the default output's name asks for, forwarded to
// libpulse opened at the first of them: only once SDL's audio runs on a PulseAudio server.

#include <pulse/pulseaudio.h>

#include "platform/on_demand_library.h"

namespace {

// One handle for the forwarders below. The name with its version number is the one the runtime
// library is installed under; a plain libpulse.so usually comes only with the development files.
sonomerge::platform::OnDemandLibrary pulse("libpulse.so.0");

}  // namespace

// Each entry gives the handle, the return type, the function's name, its parameters and the
// arguments to pass on. The last two are in parentheses so that their commas do not split them
// into further macro arguments, and both must keep the same order. Types follow the declarations
// in pulseaudio.h, callbacks and their data pointers included. The set covers what
// pulseDefaultOutputName and its helpers call: the main loop, the context, its two requests and
// the operations these return.
SONOMERGE_FORWARD_ON_DEMAND(pulse, pa_mainloop*, pa_mainloop_new, (void), ())
SONOMERGE_FORWARD_ON_DEMAND(pulse, void, pa_mainloop_free, (pa_mainloop * loop), (loop))
SONOMERGE_FORWARD_ON_DEMAND(pulse, pa_mainloop_api*, pa_mainloop_get_api, (pa_mainloop * loop), (loop))
SONOMERGE_FORWARD_ON_DEMAND(pulse, int, pa_mainloop_prepare, (pa_mainloop * loop, int timeout), (loop, timeout))
SONOMERGE_FORWARD_ON_DEMAND(pulse, int, pa_mainloop_poll, (pa_mainloop * loop), (loop))
SONOMERGE_FORWARD_ON_DEMAND(pulse, int, pa_mainloop_dispatch, (pa_mainloop * loop), (loop))
SONOMERGE_FORWARD_ON_DEMAND(pulse, pa_context*, pa_context_new, (pa_mainloop_api * api, const char* name), (api, name))
SONOMERGE_FORWARD_ON_DEMAND(pulse, int, pa_context_connect,
                            (pa_context * context, const char* server, pa_context_flags_t flags,
                             const pa_spawn_api* spawn),
                            (context, server, flags, spawn))
SONOMERGE_FORWARD_ON_DEMAND(pulse, void, pa_context_disconnect, (pa_context * context), (context))
SONOMERGE_FORWARD_ON_DEMAND(pulse, void, pa_context_unref, (pa_context * context), (context))
SONOMERGE_FORWARD_ON_DEMAND(pulse, pa_context_state_t, pa_context_get_state, (const pa_context* context), (context))
SONOMERGE_FORWARD_ON_DEMAND(pulse, pa_operation*, pa_context_get_server_info,
                            (pa_context * context, pa_server_info_cb_t callback, void* data), (context, callback, data))
SONOMERGE_FORWARD_ON_DEMAND(pulse, pa_operation*, pa_context_get_sink_info_by_name,
                            (pa_context * context, const char* name, pa_sink_info_cb_t callback, void* data),
                            (context, name, callback, data))
SONOMERGE_FORWARD_ON_DEMAND(pulse, pa_operation_state_t, pa_operation_get_state, (const pa_operation* operation),
                            (operation))
SONOMERGE_FORWARD_ON_DEMAND(pulse, void, pa_operation_cancel, (pa_operation * operation), (operation))
SONOMERGE_FORWARD_ON_DEMAND(pulse, void, pa_operation_unref, (pa_operation * operation), (operation))

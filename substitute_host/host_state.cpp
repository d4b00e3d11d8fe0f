// The one instance of the host's state.
#include "substitute_host/host_state.h"

HostState host;

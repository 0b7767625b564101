#pragma once

// The client library that reports another server's version
// (tests/mysql/client_wrapper): what a test run through it reads of the
// run's setting. tests/CMakeLists.txt puts that library first on the
// library path of the runs labelled client_wrapper, and gives each the
// version it reports in VX_WRAPPED_SERVER_VERSION; a test may change the
// variable before a connection opens, since the library reads it at each
// call.
#include <cstdlib>
#include <string>

namespace vxtest {

// The version the client library reports in place of the server's; empty
// where it reports the server's own (or the run is not through it).
inline std::string WrappedServerVersion()
{
    const char* psz = std::getenv("VX_WRAPPED_SERVER_VERSION");
    return psz != nullptr ? psz : "";
}

}  // namespace vxtest

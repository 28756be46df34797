#pragma once

#include "platform/HttpTransport.h"
#include "platform/MainThread.h"

// The one entry point of the libcurl transport module: a new transport that posts its replies
// through mainThread, owned by the caller. Loaded by name with dlsym.
extern "C" quorvik::platform::IHttpTransport* QuorvikOpenCurlTransport(quorvik::platform::IMainThread* mainThread);

namespace quorvik::curl {

using OpenCurlTransport = decltype(&QuorvikOpenCurlTransport);
inline constexpr const char* kCurlModuleFile = "quorvik-curl.so";
inline constexpr const char* kCurlModuleEntry = "QuorvikOpenCurlTransport";

} // namespace quorvik::curl

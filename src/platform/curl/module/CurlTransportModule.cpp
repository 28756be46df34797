// The libcurl transport as a module that the program loads with its first request, so that libcurl
// and the TLS libraries it brings are not mapped while every host is up to date.
#include "platform/curl/CurlGlobal.h"
#include "platform/curl/CurlTransport.h"
#include "platform/curl/ondemand/CurlModuleEntry.h"

extern "C" quorvik::platform::IHttpTransport* QuorvikOpenCurlTransport(quorvik::platform::IMainThread* mainThread) {
    // libcurl's process-wide state lives as long as the module, which stays to the end of the run.
    static const quorvik::curl::CurlGlobal global;
    return new quorvik::curl::CurlTransport(*mainThread);
}

#pragma once

#include "platform/Application.h"
#include "platform/TrayPlatform.h"

#include <exception>

namespace quorvik::platform {

// The tray's way to the application's exception handler: who was running when the error escaped
// does not change what the handler does.
class TrayApplicationBase : public ITrayApplication {
public:
    explicit TrayApplicationBase(IApplication& application) : application_(application) {}

    void HandleException(TObject* sender, std::exception_ptr error) final {
        (void)sender;
        application_.HandleException(error);
    }

private:
    IApplication& application_;
};

} // namespace quorvik::platform

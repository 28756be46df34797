#pragma once

#include "platform/Widgets.h"
#include "settings/PasswordStore.h"
#include "update/OncePerHost.h"

#include <string>
#include <string_view>

namespace quorvik {

struct HostSetup;

// What the user should know of a dyndns2 host's credentials before they go out: a login or a
// password that looks as if it ended in a comment, and credentials over plain http. Each note is
// given once a run for each host, and never holds a value.
class CredentialNotes {
public:
    void BeforeSending(const std::string& host, std::string_view serviceBase, const HostSetup& setup,
                       const PasswordStore::Result& password, platform::IDebugList& debugList);

private:
    OncePerHost loginComment_;
    OncePerHost passwordComment_;
    OncePerHost clearText_;
};

} // namespace quorvik

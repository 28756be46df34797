#include "update/CredentialNotes.h"

#include "update/HostSetup.h"
#include "update/ServiceAddress.h"

namespace quorvik {

void CredentialNotes::BeforeSending(const std::string& host, std::string_view serviceBase, const HostSetup& setup,
                                    const PasswordStore::Result& password, platform::IDebugList& debugList) {
    // A password may hold " ;", so both are sent as they stand; but where a comment was meant, the
    // service refuses them and nothing else would tell the user why. A password that Add or Edit
    // stored came from the prompt, where no comment can have been meant.
    if (LooksLikeACommentAfterTheValue(setup.login) && loginComment_.First(host)) {
        debugList.Append(
            "   Warning: The login holds \" ;\", sent as it stands (a comment after a value is part of it)");
    }
    if (password.state == PasswordStore::State::Clear && LooksLikeACommentAfterTheValue(password.value) &&
        passwordComment_.First(host)) {
        debugList.Append(
            "   Warning: The password holds \" ;\", sent as it stands (a comment after a value is part of it)");
    }
    if (serviceBase.starts_with("http://") && clearText_.First(host)) {
        debugList.Append("   Warning: Login and password sent without encryption (the server is http://)");
    }
}

} // namespace quorvik

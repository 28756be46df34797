#include "app/HostTestWords.h"
#include "app/TfrmQuorvik.h"

#include "address/NoAddress.h"

#include <utility>

namespace quorvik {

void TfrmQuorvik::TestHostSetup(const std::string& host, const HostKeys& keys, HostTestTold told) {
    // A new test takes the place of one still waiting or under way.
    CancelHostTest();
    if (!SettingsFile || !Exchange) {
        told("The settings file is not open, so nothing can be tested.", true);
        return;
    }
    waitingTest_ = WaitingHostTest{host, keys, std::move(told)};
    if (!StartWaitingHostTest()) {
        waitingTest_->told(kHostTestWaiting, false);
    }
}

void TfrmQuorvik::CancelHostTest() {
    waitingTest_.reset();
    if (!testTold_) {
        return;
    }
    testTold_ = nullptr;
    // The client carries nothing else while the test runs; what it had of the test goes unheard.
    HTTP->Cancel();
    hostTest_->Drop();
    Update.End();
}

UpdateExchange* TfrmQuorvik::ClientExchange() {
    return testHoldsClient_ && hostTest_ ? &hostTest_->Exchange() : Exchange.get();
}

bool TfrmQuorvik::StartWaitingHostTest() {
    // Not while its predecessor's outcome is told: the client may still be firing that
    // request's last event.
    // Nor while the Settings dialog's trial has the connection: one request at a time.
    if (!waitingTest_ || Update.UpdateBusy || tellingTest_ || PublicAddressTrial->Busy()) {
        return false;
    }
    WaitingHostTest test = std::move(*waitingTest_);
    waitingTest_.reset();
    if (currentAddress_ == kNoAddress) {
        test.told(kHostTestNoAddress, true);
        return true;
    }
    if (!hostTest_) {
        hostTest_ =
            std::make_unique<HostSetupTest>(services_.cipher, currentAddress_, currentAddress6_, *HTTP,
                                            services_.updateServiceBase, services_.steadyClock, services_.utcClock);
    }
    try {
        hostTest_->Load(*SettingsFile, test.host, test.keys);
    } catch (const SettingsError& error) {
        test.told(std::string("The setup cannot be tested (") + error.what() + "): check its fields.", true);
        return true;
    }
    // The user's test goes first; the public address is asked for again at the next tick.
    PublicAddress->Cancel();
    PublicAddress6->Cancel();
    testedHost_ = test.host;
    testTold_ = std::move(test.told);
    // The cycle sees an update under way, and starts none until the test ends.
    Update.Begin(test.host);
    testHoldsClient_ = true;
    try {
        hostTest_->Send(test.host, [this](const ExchangeEnding& ending) { HostTestEnded(ending); });
    } catch (...) {
        testTold_ = nullptr;
        hostTest_->Drop();
        Update.End();
        throw;
    }
    return true;
}

void TfrmQuorvik::HostTestEnded(const ExchangeEnding& ending) {
    // A second ending of the same reply (the 401 that follows its failure), or a cancelled test.
    if (!testTold_) {
        return;
    }
    Update.End();
    lstDebug.Append("Tested Host: \"" + testedHost_ + "\" (" + ending.line + ")");
    const HostTestTold told = std::exchange(testTold_, nullptr);
    tellingTest_ = true;
    told(HostTestWords(testedHost_, ending), true);
    tellingTest_ = false;
}

} // namespace quorvik

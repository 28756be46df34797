#include "update/PublishedCheck.h"

#include "address/IpAddress.h"

#include <algorithm>
#include <cstdlib>

namespace quorvik {

namespace {

using std::chrono::milliseconds;

std::string Counted(long long n, const char* unit) {
    return std::to_string(n) + " " + unit + (n == 1 ? "" : "s");
}

bool SameAddress(const std::string& answered, const std::string& confirmed) {
    const std::optional<IpAddress> a = IpAddress::Parse(answered);
    const std::optional<IpAddress> b = IpAddress::Parse(confirmed);
    return a && b ? *a == *b : answered == confirmed;
}

std::string Joined(const std::vector<std::string>& parts, const char* between) {
    std::string text;
    for (const std::string& part : parts) {
        text += (text.empty() ? "" : between) + part;
    }
    return text;
}

} // namespace

PublishedSchedule PublishedScheduleOfTheRun() {
    PublishedSchedule schedule;
    if (const char* seconds = std::getenv("QUORVIK_TEST_PUBLISHED_GIVE_UP"); seconds != nullptr) {
        if (const long value = std::strtol(seconds, nullptr, 10); value >= 10) {
            schedule.giveUp = std::chrono::seconds(value);
        }
    }
    return schedule;
}

std::string PublishedAfterText(milliseconds took) {
    const long long seconds = std::chrono::duration_cast<std::chrono::seconds>(took).count();
    if (seconds < 120) {
        return Counted(seconds, "second");
    }
    const long long minutes = seconds / 60;
    if (minutes < 60) {
        return Counted(minutes, "minute");
    }
    return Counted(minutes / 60, "hour") + (minutes % 60 == 0 ? "" : " " + Counted(minutes % 60, "minute"));
}

PublishedCheck::PublishedCheck(platform::INameServerQueries& queries, platform::ITimerFactory& timers,
                               const platform::ISteadyClock& clock, platform::IDebugList& debugList, Resend resend,
                               PublishedSchedule schedule)
    : queries_(queries), timers_(timers), clock_(clock), debugList_(debugList), resend_(std::move(resend)),
      schedule_(std::move(schedule)) {}

PublishedCheck::~PublishedCheck() {
    if (timer_) {
        timer_->SetOnTimer({});
    }
    // A question's answer must not reach a check that is gone.
    queries_.Cancel();
}

void PublishedCheck::Confirmed(const std::string& host, const std::string& address) {
    const milliseconds now = clock_.Now();
    const auto found = checks_.find(host);
    if (found != checks_.end() && found->second.address == address) {
        Check& check = found->second;
        // Sent once more after the servers did not agree: they are asked again at once, then hourly.
        if (check.phase != Phase::FirstHour) {
            check.phase = Phase::Hourly;
            if (check.answers.empty() && !asking_) {
                check.nextAt = now;
            }
        }
        // A confirmation again within the first hour keeps the schedule it is on.
    } else {
        Check check;
        check.id = nextId_++;
        check.address = address;
        check.confirmedAt = now;
        check.nextAt = now;
        checks_.insert_or_assign(host, std::move(check));
    }
    KeepTimer();
    AskNext();
}

void PublishedCheck::AddressIs(const std::string& current) {
    std::erase_if(checks_, [&current](const auto& entry) { return entry.second.address != current; });
    KeepTimer();
}

void PublishedCheck::Forget(const std::string& host) {
    checks_.erase(host);
    KeepTimer();
}

bool PublishedCheck::ShownUnpublished(const std::string& host) const {
    const auto found = checks_.find(host);
    return found != checks_.end() && found->second.phase != Phase::FirstHour;
}

bool PublishedCheck::Checking(const std::string& host) const {
    return checks_.contains(host);
}

void PublishedCheck::Tick() {
    std::vector<std::string> resend;
    for (const auto& [host, check] : checks_) {
        if (check.phase == Phase::ResendDue) {
            resend.push_back(host);
        }
    }
    // A resend may end at once and come back through Confirmed: the list is walked first.
    for (const std::string& host : resend) {
        if (resend_ && resend_(host)) {
            if (const auto found = checks_.find(host);
                found != checks_.end() && found->second.phase == Phase::ResendDue) {
                found->second.phase = Phase::Hourly;
                found->second.nextAt = clock_.Now() + schedule_.giveUp;
            }
        }
    }
    AskNext();
}

PublishedCheck::Check* PublishedCheck::NextDue(std::string& host) {
    const milliseconds now = clock_.Now();
    Check* next = nullptr;
    for (auto& [name, check] : checks_) {
        const bool underWay = !check.answers.empty();
        if (check.phase == Phase::ResendDue || !(underWay || check.nextAt <= now)) {
            continue;
        }
        if (!next || check.nextAt < next->nextAt) {
            next = &check;
            host = name;
        }
    }
    return next;
}

void PublishedCheck::AskNext() {
    const milliseconds now = clock_.Now();
    if (asking_ || (lastQuestionAt_ && now - *lastQuestionAt_ < schedule_.betweenQuestions)) {
        return;
    }
    std::string host;
    Check* check = NextDue(host);
    if (!check) {
        return;
    }
    asking_ = true;
    lastQuestionAt_ = now;
    const std::uint64_t id = check->id;
    if (!check->zone) {
        queries_.FindZoneServers(
            host, [this, host, id](platform::ZoneServers zone) { ZoneFound(host, id, std::move(zone)); });
        return;
    }
    const platform::NameServer& server = check->zone->servers[check->answers.size()];
    const platform::RecordType type =
        check->address.find(':') == std::string::npos ? platform::RecordType::A : platform::RecordType::Aaaa;
    queries_.Ask(server, host, type,
                 [this, host, id](platform::ServerAnswer answer) { Answered(host, id, std::move(answer)); });
}

void PublishedCheck::ZoneFound(const std::string& host, std::uint64_t id, platform::ZoneServers zone) {
    asking_ = false;
    const auto found = checks_.find(host);
    if (found != checks_.end() && found->second.id == id) {
        Check& check = found->second;
        check.zone = std::move(zone);
        if (check.zone->servers.empty()) {
            LookDone(host, check);
        }
    }
    AskNext();
}

void PublishedCheck::Answered(const std::string& host, std::uint64_t id, platform::ServerAnswer answer) {
    asking_ = false;
    const auto found = checks_.find(host);
    if (found != checks_.end() && found->second.id == id && found->second.zone) {
        Check& check = found->second;
        check.answers.push_back(std::move(answer));
        if (check.answers.size() == check.zone->servers.size()) {
            LookDone(host, check);
        }
    }
    AskNext();
}

void PublishedCheck::LookDone(const std::string& host, Check& check) {
    const milliseconds now = clock_.Now();
    const std::string took = PublishedAfterText(now - check.confirmedAt);
    const std::string named = check.address + " for \"" + host + "\" after " + took;
    if (Agree(check)) {
        debugList_.Append("   Published: " + named);
        checks_.erase(host);
        KeepTimer();
        return;
    }
    const std::string disagreeing = Disagreeing(check);
    check.disagreeing = disagreeing;
    check.answers.clear();
    if (check.zone && check.zone->servers.empty()) {
        check.zone.reset(); // looked for again next time
    }
    if (check.phase == Phase::FirstHour && now - check.confirmedAt < schedule_.giveUp) {
        Schedule(check, now);
        return;
    }
    debugList_.Append("   Not Published: " + named + ": " + disagreeing);
    if (check.phase == Phase::FirstHour) {
        check.phase = Phase::ResendDue;
    } else {
        check.nextAt = now + schedule_.giveUp;
    }
}

std::string PublishedCheck::DisagreeingServers(const std::string& host) const {
    const auto found = checks_.find(host);
    return found == checks_.end() ? std::string() : found->second.disagreeing;
}

bool PublishedCheck::Agree(const Check& check) const {
    if (!check.zone || check.zone->servers.empty()) {
        return false;
    }
    return std::all_of(check.answers.begin(), check.answers.end(), [&check](const platform::ServerAnswer& answer) {
        return answer.answered && answer.addresses.size() == 1 && SameAddress(answer.addresses[0], check.address);
    });
}

std::string PublishedCheck::Disagreeing(const Check& check) const {
    if (!check.zone || check.zone->servers.empty()) {
        return "no name server found for its zone";
    }
    std::vector<std::string> told;
    for (std::size_t i = 0; i < check.answers.size(); ++i) {
        const platform::ServerAnswer& answer = check.answers[i];
        if (answer.answered && answer.addresses.size() == 1 && SameAddress(answer.addresses[0], check.address)) {
            continue;
        }
        const platform::NameServer& server = check.zone->servers[i];
        const std::string what = !answer.answered           ? "does not answer"
                                 : answer.addresses.empty() ? "answers no address"
                                                            : "answers " + Joined(answer.addresses, " ");
        told.push_back(server.name + " (" + server.address + ") " + what);
    }
    return Joined(told, ", ");
}

void PublishedCheck::Schedule(Check& check, milliseconds now) {
    const std::vector<milliseconds>& waits = schedule_.waits;
    const milliseconds wait = waits.empty() ? schedule_.giveUp : waits[std::min(check.waitsDone, waits.size() - 1)];
    ++check.waitsDone;
    // The last look of the first hour comes when the hour is over, not a wait after it.
    check.nextAt = std::min(now + wait, check.confirmedAt + schedule_.giveUp);
}

void PublishedCheck::KeepTimer() {
    if (checks_.empty()) {
        if (timer_ && timer_->Enabled()) {
            timer_->SetEnabled(false);
        }
        return;
    }
    if (!timer_) {
        timer_ = timers_.CreateTimer();
        timer_->SetInterval(1000);
        timer_->SetOnTimer([this] { Tick(); });
        return; // made enabled
    }
    if (!timer_->Enabled()) {
        timer_->SetEnabled(true);
    }
}

} // namespace quorvik

#pragma once

#include "platform/NameServerQueries.h"
#include "platform/SteadyClock.h"
#include "platform/Timer.h"
#include "platform/Widgets.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorvik {

// When a confirmed address is looked for on the name servers.
struct PublishedSchedule {
    // The waits after the first look and after each further one, up to the last, which then repeats.
    std::vector<std::chrono::milliseconds> waits{std::chrono::seconds(10), std::chrono::seconds(30),
                                                 std::chrono::minutes(1), std::chrono::minutes(2),
                                                 std::chrono::minutes(5)};
    // How long the servers have to agree before the host counts as not published and is sent once
    // more; after that they are asked again once in each `giveUp`.
    std::chrono::milliseconds giveUp = std::chrono::hours(1);
    // The least time between two questions, for all hosts together.
    std::chrono::milliseconds betweenQuestions = std::chrono::seconds(1);
};

// After a confirmed update, asks the name servers of the host's zone themselves whether they
// answer the confirmed address, until all do ("Published") or the schedule gives up ("Not
// Published"), when the host shows as out of date and is sent once more. Kept for the run only.
class PublishedCheck {
public:
    // Starts the host's update again; false when none can start now (tried again a second later).
    using Resend = std::function<bool(const std::string& host)>;

    PublishedCheck(platform::INameServerQueries& queries, platform::ITimerFactory& timers,
                   const platform::ISteadyClock& clock, platform::IDebugList& debugList, Resend resend,
                   PublishedSchedule schedule = {});
    ~PublishedCheck();
    PublishedCheck(const PublishedCheck&) = delete;
    PublishedCheck& operator=(const PublishedCheck&) = delete;

    // The service confirmed `address` for a host whose name servers are to be asked.
    void Confirmed(const std::string& host, const std::string& address);
    // The update cycle's current address: the checks of every other address end.
    void AddressIs(const std::string& current);
    // The host is no longer listed: its check ends.
    void Forget(const std::string& host);
    // Whether the host is shown out of date: its name servers did not agree in time.
    bool ShownUnpublished(const std::string& host) const;
    // The servers that did not answer the confirmed address at the last look that found some
    // disagreeing, as the "Not Published" line names them; empty once all agree or none was asked.
    std::string DisagreeingServers(const std::string& host) const;
    // Whether a check of the host is under way (published hosts have none).
    bool Checking(const std::string& host) const;

private:
    enum class Phase {
        FirstHour, // asked by the schedule's waits
        ResendDue, // given up: the host is to be sent once more
        Hourly,    // sent once more: only the servers are asked again, once in each giveUp
    };
    struct Check {
        std::uint64_t id = 0;
        std::string address;
        std::chrono::milliseconds confirmedAt{0};
        std::chrono::milliseconds nextAt{0};
        std::size_t waitsDone = 0;
        Phase phase = Phase::FirstHour;
        std::optional<platform::ZoneServers> zone;   // found once for the address
        std::vector<platform::ServerAnswer> answers; // of the look under way
        std::string disagreeing;                     // as the last look that ended found them
    };

    void Tick();
    void AskNext();
    // The host due first whose look is under way or due now, if any.
    Check* NextDue(std::string& host);
    void ZoneFound(const std::string& host, std::uint64_t id, platform::ZoneServers zone);
    void Answered(const std::string& host, std::uint64_t id, platform::ServerAnswer answer);
    void LookDone(const std::string& host, Check& check);
    bool Agree(const Check& check) const;
    std::string Disagreeing(const Check& check) const;
    void Schedule(Check& check, std::chrono::milliseconds now);
    void KeepTimer();

    platform::INameServerQueries& queries_;
    platform::ITimerFactory& timers_;
    const platform::ISteadyClock& clock_;
    platform::IDebugList& debugList_;
    Resend resend_;
    PublishedSchedule schedule_;
    std::unique_ptr<platform::ITimer> timer_; // made with the first check, enabled while any runs
    std::map<std::string, Check> checks_;
    std::uint64_t nextId_ = 1;
    bool asking_ = false;
    std::optional<std::chrono::milliseconds> lastQuestionAt_;
};

// The schedule, with the hour that the servers have to agree in shortened where the end-to-end
// tests set QUORVIK_TEST_PUBLISHED_GIVE_UP (seconds, 10 at least) in the program's environment.
PublishedSchedule PublishedScheduleOfTheRun();

// "1 second", "45 seconds", "3 minutes", "1 hour 5 minutes": how long a check took, to the
// second below two minutes and to the minute above.
std::string PublishedAfterText(std::chrono::milliseconds took);

} // namespace quorvik

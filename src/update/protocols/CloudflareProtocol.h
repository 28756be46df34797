#pragma once

#include "update/OncePerHost.h"
#include "update/UpdateProtocol.h"
#include "update/protocols/CloudflareApi.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvik {

// The zone names that may hold a host's record, nearest first: its parent names down to the last
// two labels (a.b.example.com: b.example.com, then example.com), never a bare top-level name; a
// host of two labels is its own zone.
std::vector<std::string> CloudflareZoneCandidates(std::string_view host);

// A host whose record lives in a Cloudflare zone, changed through the API with a token as the
// password: the zone (from zone=, or looked up by the host's parent names), the host's record of
// the address's type, then a PATCH of that record's content alone. The zone and record ids found
// are kept for the run, so that a later update sends the PATCH alone; an id that the API no longer
// knows is looked up once again. Nothing is ever created: a missing zone or record holds the host.
class CloudflareProtocol final : public UpdateProtocol {
public:
    ~CloudflareProtocol() override;

    TryRule Rule() const override { return TryRule::UntilSettled; }
    // A record's content is the address itself: the API has nothing to take in its place.
    NonPublicAddress WithoutPublicAddress(const HostSetup&) const override { return NonPublicAddress::Waits; }
    std::string_view OwnServer() const override { return kCloudflareApiBase; }
    Ipv6Support Ipv6Of(const HostSetup&) const override { return Ipv6Support::Carried; }
    UpdateRequest FirstRequest(const RequestInputs& inputs, platform::IDebugList& debugList) override;
    UpdateOutcome Read(const ReplyInputs& inputs) override;

private:
    enum class Step { Zones, Records, Change };

    // What the run learnt of a host, valid while its server, zone and record type stay.
    struct Known {
        std::string setupKey;
        std::string zoneId;
        std::string recordId;
    };

    // Starts on the record of `sent`'s family: its change alone where its ids are known.
    UpdateOutcome BeginRecord(std::string_view sent);
    // What the run knows of the record under way.
    Known& Record();
    // After the A record of a host that asks for both families, the AAAA one; the confirmation of
    // the last record names each family's address.
    UpdateOutcome NextFamily(UpdateOutcome outcome, const ReplyInputs& inputs);
    UpdateOutcome ReadZones(const ReplyInputs& inputs);
    UpdateOutcome ReadRecords(const ReplyInputs& inputs);
    UpdateOutcome ReadChange(const ReplyInputs& inputs);
    // The answer of a look-up or change that came with neither a zone, a record nor a confirmation.
    UpdateOutcome NotDone(const ReplyInputs& inputs, bool unauthorized, bool refused, const std::string& reason);
    // Asks for the zone that zone= names, or for the host's parent names in turn.
    UpdateOutcome LookUpZone();
    UpdateOutcome AskZone();
    UpdateOutcome AskRecords();
    UpdateOutcome AskChange();
    UpdateOutcome Finish(UpdateOutcome outcome);
    // The API's text as a line may show it: without the token, not even its beginning where the
    // text was cut.
    std::string Masked(std::string reason) const;
    std::string TypeName() const;

    std::map<std::string, Known, std::less<>> known_; // by host, and by host and "AAAA"
    OncePerHost clearText_;
    // The exchange under way.
    std::string host_;
    std::string base_;
    std::string token_;                     // wiped when the exchange ends
    std::string address_;                   // as the record holds it
    std::string sent_;                      // as the update cycle gave it, which the confirmation stores
    std::string zone_;                      // as zone= gives it; empty: looked up
    std::string address6_;                  // the AAAA record's address, while the A record is changed first
    std::optional<std::string> confirmed4_; // what the A record was confirmed for, once the AAAA is under way
    CloudflareRecordType type_ = CloudflareRecordType::A;
    std::vector<std::string> candidates_; // zone names still to ask for, the one asked first
    Step step_ = Step::Zones;
    // Each kept id is looked up again once an exchange: an API that keeps saying "gone" is not chased.
    bool zoneLookedUpAgain_ = false;
    bool recordLookedUpAgain_ = false;
};

} // namespace quorvik

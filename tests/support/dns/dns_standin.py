#!/usr/bin/env python3
"""A stand-in for the DNS that the published check asks, on loopback addresses, with dnspython.

One process serves three kinds of address, all on port 53:
- the resolver (--resolver), which the namespace's resolv.conf names: it answers with recursion
  available, naming the zone's NS records and the name servers' addresses, and NXDOMAIN or no
  data for everything else, as a caching resolver would;
- each of the zone's name servers (--server NAME=ADDRESS, repeated), authoritative for the zone:
  it answers a host's A and AAAA records from the records file, as that server holds them.

The records file (--records, JSON) is read afresh for each question, so that a test or a stand-in
of a provider changes what a server answers by rewriting it:
    {"servers": {"127.0.0.21": {"alpha.example.test": {"A": ["10.0.0.7"]}}},
     "silent": ["127.0.0.22"]}
A server named in "silent" drops every question. Each question is logged to --log as one line:
"<address> <name> <type> rd=<0|1>".
"""

import argparse
import json
import os
import socket
import sys
import threading

import dns.flags
import dns.message
import dns.rcode
import dns.rdatatype
import dns.rrset


def read_records(path):
    try:
        with open(path, encoding="utf-8") as f:
            return json.load(f)
    except (OSError, ValueError):
        return {}


LOG_LOCK = threading.Lock()


def log_question(log, address, name, rdtype, rd):
    with LOG_LOCK:
        with open(log, "a", encoding="utf-8") as f:
            f.write(f"{address} {name} {dns.rdatatype.to_text(rdtype)} rd={1 if rd else 0}\n")


def resolver_reply(query, zone, servers):
    reply = dns.message.make_response(query, recursion_available=True)
    question = query.question[0]
    name = question.name.to_text().rstrip(".").lower()
    if name == zone and question.rdtype == dns.rdatatype.NS:
        reply.answer.append(dns.rrset.from_text_list(question.name, 60, "IN", "NS",
                                                     [f"{n}." for n, _ in servers]))
        return reply
    for server_name, address in servers:
        if name == server_name:
            if question.rdtype == dns.rdatatype.A:
                reply.answer.append(dns.rrset.from_text(question.name, 60, "IN", "A", address))
            return reply
    if name == zone or name.endswith("." + zone):
        return reply  # the name exists, or may: no data of that type
    reply.set_rcode(dns.rcode.NXDOMAIN)
    return reply


def server_reply(query, zone, held):
    reply = dns.message.make_response(query)
    reply.flags |= dns.flags.AA
    question = query.question[0]
    name = question.name.to_text().rstrip(".").lower()
    if not (name == zone or name.endswith("." + zone)):
        reply.set_rcode(dns.rcode.REFUSED)
        reply.flags &= ~dns.flags.AA
        return reply
    records = held.get(name)
    if records is None:
        reply.set_rcode(dns.rcode.NXDOMAIN)
        return reply
    kind = dns.rdatatype.to_text(question.rdtype)
    if records.get(kind):
        reply.answer.append(dns.rrset.from_text_list(question.name, 60, "IN", kind, records[kind]))
    return reply


def serve(sock, address, args, servers):
    while True:
        data, peer = sock.recvfrom(4096)
        try:
            query = dns.message.from_wire(data)
        except Exception:  # noqa: BLE001 - not a DNS message: ignored, as a server would
            continue
        if not query.question:
            continue
        question = query.question[0]
        log_question(args.log, address, question.name.to_text().rstrip("."), question.rdtype,
                     query.flags & dns.flags.RD)
        if address == args.resolver:
            reply = resolver_reply(query, args.zone, servers)
        else:
            records = read_records(args.records)
            if address in records.get("silent", []):
                continue
            reply = server_reply(query, args.zone, records.get("servers", {}).get(address, {}))
        sock.sendto(reply.to_wire(), peer)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--zone", required=True)
    parser.add_argument("--resolver", required=True)
    parser.add_argument("--server", action="append", default=[], help="NAME=ADDRESS")
    parser.add_argument("--records", required=True)
    parser.add_argument("--log", required=True)
    parser.add_argument("--port", type=int, default=53)
    args = parser.parse_args()
    args.zone = args.zone.rstrip(".").lower()
    servers = [tuple(s.split("=", 1)) for s in args.server]
    threads = []
    for address in [args.resolver] + [a for _, a in servers]:
        sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        sock.bind((address, args.port))
        thread = threading.Thread(target=serve, args=(sock, address, args, servers), daemon=True)
        thread.start()
        threads.append(thread)
    print("listening", flush=True)
    sys.stdout.close()
    os.close(1)
    for thread in threads:
        thread.join()


if __name__ == "__main__":
    main()

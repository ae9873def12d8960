#pragma once

#include <QString>

namespace velmora::server {

class ServerContext;

// One request as it arrived.
struct ExchangeInput {
    // The request packet, in the temporary folder; empty when the upload held none. The caller
    // removes it.
    QString packetPath;
    QString clientAddress;
    // "online" (POST /sync) or "form" (a file uploaded through the web form).
    QString channel;
    // The upload was larger than the limit; nothing of it was kept.
    bool tooLarge = false;
};

struct ExchangeOutput {
    // The answer packet in the temporary folder; the caller sends it and removes it.
    QString answerPath;
    // Whether the exchange was accepted (actionResult "true") or refused with a Russian text.
    bool accepted = false;
    // Why it was refused, and the Russian text the answer carries (the web form shows it).
    enum class Refusal { None, TooLarge, NotARequest, Refused, ServerFailure };
    Refusal refusal = Refusal::None;
    QString refusalText;
    // The request's sessionTimeStamp (empty when it could not be read): the offline form names
    // its download after it.
    QString timeStamp;
};

// The exchange: reads a request packet with the program's own packet code, registers a new
// installation, answers each module section (updates from the published chain, contact data,
// error reports), records the session, and writes the answer packet. Everything the exchange
// stores is in the database and the files folder; several threads and several servers run
// exchanges at once.
class ExchangeService {
public:
    // ServerError when the files folder cannot be named in code page 1251, the text form of
    // every path the packet code takes.
    explicit ExchangeService(ServerContext &context);

    // Never fails for anything in the request: a request that cannot be served is refused with
    // an answer that says why, and a failure of the server's own (the database gone, say) is
    // logged and refused the same way, leaving no rows and no files behind. ServerError only
    // when not even that answer can be written.
    ExchangeOutput Handle(const ExchangeInput &input);

private:
    ServerContext &context_;
};

} // namespace velmora::server

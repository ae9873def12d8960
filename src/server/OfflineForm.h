#pragma once

namespace httplib {
class Server;
}

namespace velmora::server {

class ExchangeService;
class ServerContext;

// The offline exchange in a browser (GET and POST /form, no login): a page that says in the
// wizard's words what to do, takes the ".out" file the program wrote, runs exactly the exchange
// of POST /sync on it (channel "form") and answers with the answer packet as a download named
// after the request's time stamp, "<stamp>.in". A file that is no request, too large or refused
// gets a page that says so. The upload is kept no longer than the exchange needs it.
class OfflineForm {
public:
    OfflineForm(ServerContext &context, ExchangeService &exchange, httplib::Server &http);

private:
    ServerContext &context_;
    ExchangeService &exchange_;
};

} // namespace velmora::server

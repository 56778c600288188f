// A stand-in X session manager for the end-to-end tests: it speaks XSMP, the
// protocol a desktop's session manager (gnome-session, ksmserver, xfce4-session)
// uses to ask its programs to save and to end, over a local ICE socket.
//
// It writes "listening NETWORK_IDS" on standard output once clients may
// connect (the value for SESSION_MANAGER), then one line for each event:
// "registered", "saved 1" or "saved 0" when a client has done saving, and
// "closed" when it went away. It reads one command a line on standard input:
//   save    asks every client to save, as a checkpoint (the session goes on)
//   logout  asks every client to save before the session ends
//   die     tells every client to end
// It ends at the end of its input, or on SIGTERM. Clients authenticate by
// being local: it listens on local sockets alone, and no ICE authority file
// is read or written.

#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>

#include <poll.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// libICE's transport layer, exported for session managers: it keeps a
// transport from listening. Desktop session managers use it the same way to
// stay off the network.
extern "C" int _IceTransNoListen(const char *protocol);

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void requestStop(int)
{
    stopRequested = 1;
}

struct Client
{
    IceConn ice = nullptr;
    SmsConn sms = nullptr;
    bool closing = false;
};

std::vector<Client *> clients;

void say(const char *line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

Client *clientOf(SmPointer data)
{
    return static_cast<Client *>(data);
}

Status registerClient(SmsConn sms, SmPointer, char *previousId)
{
    char *id = SmsGenerateClientID(sms);
    const Status status = id ? SmsRegisterClientReply(sms, id) : 0;
    std::free(id);
    std::free(previousId);
    say("registered");
    return status;
}

void interactRequest(SmsConn sms, SmPointer, int)
{
    // Nobody sits at this session: the client may go ahead at once.
    SmsInteract(sms);
}

void interactDone(SmsConn, SmPointer, Bool) {}

void saveYourselfRequest(SmsConn sms, SmPointer, int saveType, Bool shutdown, int interactStyle,
                         Bool fast, Bool)
{
    SmsSaveYourself(sms, saveType, shutdown, interactStyle, fast);
}

void saveYourselfPhase2Request(SmsConn sms, SmPointer)
{
    SmsSaveYourselfPhase2(sms);
}

bool shuttingDown = false;

void saveYourselfDone(SmsConn sms, SmPointer, Bool success)
{
    say(success ? "saved 1" : "saved 0");
    // A checkpoint is complete once the client has saved; a shutdown ends
    // with die instead.
    if (!shuttingDown)
        SmsSaveComplete(sms);
}

void closeConnection(SmsConn, SmPointer data, int count, char **reasons)
{
    SmFreeReasons(count, reasons);
    clientOf(data)->closing = true;
}

void setProperties(SmsConn, SmPointer, int count, SmProp **properties)
{
    for (int i = 0; i < count; ++i)
        SmFreeProperty(properties[i]);
    std::free(properties);
}

void deleteProperties(SmsConn, SmPointer, int count, char **names)
{
    for (int i = 0; i < count; ++i)
        std::free(names[i]);
    std::free(names);
}

void getProperties(SmsConn sms, SmPointer)
{
    SmsReturnProperties(sms, 0, nullptr);
}

Status newClient(SmsConn sms, SmPointer, unsigned long *mask, SmsCallbacks *callbacks, char **)
{
    // The connection was accepted before the client asked for the session
    // protocol.
    Client *client = nullptr;
    for (Client *accepted : clients) {
        if (accepted->ice == SmsGetIceConnection(sms))
            client = accepted;
    }
    if (!client) {
        client = new Client;
        client->ice = SmsGetIceConnection(sms);
        clients.push_back(client);
    }
    client->sms = sms;
    *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask |
            SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask |
            SmsSaveYourselfDoneProcMask | SmsCloseConnectionProcMask | SmsSetPropertiesProcMask |
            SmsDeletePropertiesProcMask | SmsGetPropertiesProcMask;
    callbacks->register_client = {registerClient, client};
    callbacks->interact_request = {interactRequest, client};
    callbacks->interact_done = {interactDone, client};
    callbacks->save_yourself_request = {saveYourselfRequest, client};
    callbacks->save_yourself_phase2_request = {saveYourselfPhase2Request, client};
    callbacks->save_yourself_done = {saveYourselfDone, client};
    callbacks->close_connection = {closeConnection, client};
    callbacks->set_properties = {setProperties, client};
    callbacks->delete_properties = {deleteProperties, client};
    callbacks->get_properties = {getProperties, client};
    return 1;
}

Bool localClient(char *)
{
    // It listens on local sockets alone.
    return True;
}

void closeClient(Client *client)
{
    if (client->sms)
        SmsCleanUp(client->sms);
    IceSetShutdownNegotiation(client->ice, False);
    IceCloseConnection(client->ice);
    delete client;
}

void command(const std::string &line)
{
    for (Client *client : clients) {
        if (!client->sms)
            continue;
        if (line == "save") {
            shuttingDown = false;
            SmsSaveYourself(client->sms, SmSaveBoth, False, SmInteractStyleNone, False);
        } else if (line == "logout") {
            shuttingDown = true;
            SmsSaveYourself(client->sms, SmSaveBoth, True, SmInteractStyleAny, False);
        } else if (line == "die") {
            SmsDie(client->sms);
        }
        IceFlush(client->ice);
    }
    if (line != "save" && line != "logout" && line != "die")
        std::fprintf(stderr, "sessionmanager: unknown command \"%s\"\n", line.c_str());
}

} // namespace

int main()
{
    struct sigaction action = {};
    action.sa_handler = requestStop;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    char error[256] = "";
    if (!SmsInitialize("Huevix tests", "1", newClient, nullptr, localClient, sizeof error, error)) {
        std::fprintf(stderr, "sessionmanager: %s\n", error);
        return 1;
    }
    _IceTransNoListen("tcp");
    int listenCount = 0;
    IceListenObj *listeners = nullptr;
    if (!IceListenForConnections(&listenCount, &listeners, sizeof error, error)) {
        std::fprintf(stderr, "sessionmanager: %s\n", error);
        return 1;
    }
    // The local sockets alone, first in the list as network ids go.
    std::vector<IceListenObj> local;
    for (int i = 0; i < listenCount; ++i) {
        char *id = IceGetListenConnectionString(listeners[i]);
        if (std::strncmp(id, "local/", 6) == 0 || std::strncmp(id, "unix/", 5) == 0) {
            local.push_back(listeners[i]);
            IceSetHostBasedAuthProc(listeners[i], localClient);
        }
        std::free(id);
    }
    if (local.empty()) {
        std::fprintf(stderr, "sessionmanager: no local socket to listen on\n");
        IceFreeListenObjs(listenCount, listeners);
        return 1;
    }
    char *ids = IceComposeNetworkIdList(static_cast<int>(local.size()), local.data());
    std::printf("listening %s\n", ids);
    std::fflush(stdout);
    std::free(ids);

    std::string input;
    bool inputOpen = true;
    while (!stopRequested && inputOpen) {
        std::vector<pollfd> fds;
        fds.push_back({STDIN_FILENO, POLLIN, 0});
        for (IceListenObj listener : local)
            fds.push_back({IceGetListenConnectionNumber(listener), POLLIN, 0});
        for (Client *client : clients)
            fds.push_back({IceConnectionNumber(client->ice), POLLIN, 0});
        if (poll(fds.data(), fds.size(), -1) < 0)
            continue;

        if (fds[0].revents) {
            char buffer[256];
            const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
            if (n <= 0) {
                inputOpen = false;
            } else {
                input.append(buffer, static_cast<std::size_t>(n));
                for (std::size_t end; (end = input.find('\n')) != std::string::npos;) {
                    command(input.substr(0, end));
                    input.erase(0, end + 1);
                }
            }
        }
        for (std::size_t i = 0; i < local.size(); ++i) {
            if (!fds[1 + i].revents)
                continue;
            IceAcceptStatus status;
            if (IceConn ice = IceAcceptConnection(local[i], &status)) {
                auto *client = new Client;
                client->ice = ice;
                clients.push_back(client);
            }
        }
        const std::size_t first = 1 + local.size();
        const std::vector<Client *> polled = clients;
        for (std::size_t i = 0; i < polled.size() && first + i < fds.size(); ++i) {
            Client *client = polled[i];
            if (!fds[first + i].revents)
                continue;
            const IceProcessMessagesStatus status =
                IceProcessMessages(client->ice, nullptr, nullptr);
            if (status == IceProcessMessagesIOError || client->closing) {
                for (std::size_t j = 0; j < clients.size(); ++j) {
                    if (clients[j] == client)
                        clients.erase(clients.begin() + static_cast<std::ptrdiff_t>(j));
                }
                closeClient(client);
                say("closed");
            }
        }
    }
    for (Client *client : clients)
        closeClient(client);
    IceFreeListenObjs(listenCount, listeners);
    return 0;
}

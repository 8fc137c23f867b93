#pragma once
// Why a login was refused or a connect failed.

namespace game {

enum class ERejectionReason {
    None = 0,
    Shutdown = 1,
    ServerFull = 2,
    ServerBusy = 3,
    SocketException = 4,
    UnknownException = 5,
    InvalidTicket = 6,
    MissingTicket = 7,
    VersionMismatch = 8,
    LoginCodeMismatch = 9,
    VerificationFailure = 10,
    Banned = 11,
    GuestsFull = 12,
};

}  // namespace game

// What the discovery daemon kez_wsdd offers the WSD metadata service.
//
// The daemon answers WS-Discovery on the network and prepares, for each probe it has seen, a
// complete ProbeMatch message (HTTP body, SOAP 1.2 envelope) in a file of its own directory.
// A directed probe that reaches kez_wstransfer is answered with that file: kez_wstransfer opens
// a new stream connection to the daemon's socket, sends "|probematchfile|<wsa:MessageID>" (no
// terminator; it may half-close the connection after sending), and reads back the device path
// of the ready file (at most KEZ_WSDD_REPLY_MAX characters, no terminator needed). An empty
// reply means the daemon has no ProbeMatch for that MessageID.
#pragma once

// The daemon's unix socket (a device path, see kez::path).
#define KEZ_WSDD_SOCKET_PATH "/tmp/kez_wsdd.sock"

// The directory in which the daemon keeps its ProbeMatch files; a reply names a regular file
// directly inside it.
#define KEZ_WSDD_PROBEMATCH_DIR "/tmp/kez_wsdd"

// The request's second field and the separator of the three fields.
#define KEZ_WSDD_REQ_PROBEMATCHFILE "probematchfile"
#define KEZ_WSDD_REQ_SEPARATOR '|'

// Longest path the daemon replies with.
#define KEZ_WSDD_REPLY_MAX 31

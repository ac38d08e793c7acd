#pragma once
// Whether this run sends mail (`MAPIEnabled`), and the start-up log-on that decides it:
// mail services are on in the preferences and a mail server is set. The log-on makes no
// network call; a server that does not answer is reported when a mail is sent.

// Starts as "MAPI Services"; off for the rest of the run when the log-on found no server.
bool MAPIEnabled();
void SetMAPIEnabled(bool enabled);

// The start-up log-on. With mail services on but no server set, asks whether to keep
// trying in later runs, stores the answer as "MAPI Services" and sends no mail in this run.
void ConnectMAPI();

// For programs without windows: mail is on when the preferences turn mail services on
// and a mail server is set. Nothing is asked, nothing is stored.
void ConnectMAPIQuietly();

#pragma once

#include <QStringList>

// A commit refused as a constraint checked at commit, or a full disk, would
// refuse it: on every SQLite connection opened while this lives, a transaction
// that wrote into one of the tables named fails at its commit and is rolled
// back. Connections opened before are left alone.
class FalhaConfirmacao {
public:
    explicit FalhaConfirmacao(const QStringList &tabelas);
    ~FalhaConfirmacao();
    FalhaConfirmacao(const FalhaConfirmacao &) = delete;
    FalhaConfirmacao &operator=(const FalhaConfirmacao &) = delete;

    // Commits refused so far.
    int Recusas() const;
};

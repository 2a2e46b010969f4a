#include "support/FalhaConfirmacao.h"

#include <sqlite3.h>

#include <set>

namespace {

QStringList tabelasRecusadas;
std::set<sqlite3 *> comEscrita; // connections whose open transaction wrote into one of them
int recusas = 0;

void AoMudar(void *ligacao, int, const char *, const char *tabela, sqlite3_int64)
{
    if (tabelasRecusadas.contains(QString::fromUtf8(tabela), Qt::CaseInsensitive))
        comEscrita.insert(static_cast<sqlite3 *>(ligacao));
}

int AoConfirmar(void *ligacao)
{
    if (comEscrita.erase(static_cast<sqlite3 *>(ligacao)) == 0)
        return 0;
    ++recusas;
    return 1; // the commit becomes a rollback and fails
}

void AoAnular(void *ligacao)
{
    comEscrita.erase(static_cast<sqlite3 *>(ligacao));
}

int Instala(sqlite3 *db, const char **, const sqlite3_api_routines *)
{
    sqlite3_update_hook(db, AoMudar, db);
    sqlite3_commit_hook(db, AoConfirmar, db);
    sqlite3_rollback_hook(db, AoAnular, db);
    return SQLITE_OK;
}

using Entrada = void (*)();

} // namespace

FalhaConfirmacao::FalhaConfirmacao(const QStringList &tabelas)
{
    tabelasRecusadas = tabelas;
    comEscrita.clear();
    recusas = 0;
    sqlite3_auto_extension(reinterpret_cast<Entrada>(Instala));
}

FalhaConfirmacao::~FalhaConfirmacao()
{
    sqlite3_cancel_auto_extension(reinterpret_cast<Entrada>(Instala));
    tabelasRecusadas.clear();
    comEscrita.clear();
}

int FalhaConfirmacao::Recusas() const
{
    return recusas;
}

#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <optional>

class Ligacao;

// The routines through which every command reaches the databases.

// Opens the caller's connection anew. On failure shows "Falnha na Ligação à
// Base de Dados (server)" with the error number and description, unless
// silent, and returns false. A server of blanks leaves the connection as it was.
bool AbreLigacaoSQL(Ligacao &ligacao, const QString &servidor, const QString &baseDados,
                    const QString &login, const QString &password, const QString &tipoLogin,
                    int tempoComando, int tempoLigacao, bool silencioso);

// The named column of the query's first row (a Null included); the default of
// the numeric flag (0 or "") when there is no row. Errors reach the caller.
QVariant LeValorSQL(Ligacao &ligacao, const QString &sql, const QString &coluna, bool numerico);

// The column of the first row whose key column equals the key value (passed as
// a parameter); with a blank key column, the first non-null value. The default
// when there is no row or the value is Null.
QVariant LeValorCampo(Ligacao &ligacao, const QString &tabela, const QString &coluna,
                      const QString &valorChave, const QString &colunaChave, bool numerico);

// Rows of a table with the condition appended unchanged; 0 on any error.
// (The rows of a source dBase file: the ContaRegistos of dbase/FicheiroDbf.h.)
int32_t ContaRegistos(Ligacao &ligacao, const QString &tabela, const QString &condicao);

// Copies row NumRegisto of a table into another (or the same) table; the new
// row's NumRegisto, or 0 when the source row does not exist.
int32_t DuplicaRegisto(Ligacao &ligacao, const QString &tabelaOrigem, int32_t numRegisto,
                       const QString &campoExcluido, const QString &tabelaDestino);

QVariant ValorOuDefeito(const QVariant &valor, bool numerico,
                        const std::optional<QVariant> &defeito = std::nullopt);

// Runs a statement whose failure the caller ignores; true when it ran.
bool ExecutaSQL(Ligacao &ligacao, const QString &sql);

// A new GUID as text of 38 characters, braces included, upper case.
QString ObtemGUID();

// The current date and time as the connection's engine stores it in a
// datetime column (the audit column DataSys).
QVariant DataHoraActual(const Ligacao &ligacao);
// The same for a given moment (a row whose other columns derive from it).
QVariant DataHoraActual(const Ligacao &ligacao, const QDateTime &momento);

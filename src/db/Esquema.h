#pragma once

#include <QString>
#include <QStringList>
#include <vector>

class Ligacao;

// One column of a table definition.
struct DefinicaoColuna {
    enum class Tipo { Identidade, Texto, Inteiro, Pequeno, Money, Real, DataHora, Bit };
    QString nome;
    Tipo tipo = Tipo::Texto;
    int tamanho = 0;          // text columns
    bool chave = false;       // part of the primary key
    bool obrigatorio = false; // NOT NULL
    QString defeito;          // SQL literal of the default, or empty
};

// A non-clustered index of a table, ascending on each column.
struct DefinicaoIndice {
    QString nome;
    QStringList colunas;
};

// A table as the layer creates it on either engine.
struct DefinicaoTabela {
    QString nome;
    std::vector<DefinicaoColuna> colunas;
    std::vector<DefinicaoIndice> indices;
    QString nomeChave; // name of the primary-key constraint; "PK_" + table when empty

    const DefinicaoColuna *Coluna(const QString &nome) const;
};

// Creates the table, then its indexes, through the connection's dialect: text
// columns declare the embedded engine's collation and length check there.
void CriaTabela(Ligacao &ligacao, const DefinicaoTabela &tabela);
QString SqlCriaTabela(const class Dialecto &dialecto, const DefinicaoTabela &tabela);
QStringList SqlCriaIndices(const class Dialecto &dialecto, const DefinicaoTabela &tabela);

// The target database's tables as this program knows them, read from the
// files "*.tbl" of a folder (by default the project's schema/ folder).
//
//   Tabela                      a line without indent names a table
//     Coluna tipo [key] [notnull] [default literal]
//     index Nome (Coluna1, Coluna2)
//
// types: identity, varchar(n), char(n), int, smallint, money, float, datetime, bit.
// An index line needs a blank before its parenthesis (so that a column named
// Index stays a column); its columns must be the table's, and an index name is
// unique in the whole schema (SQLite keeps index names per database).
std::vector<DefinicaoTabela> LeEsquema(const QString &pasta = QString());
DefinicaoTabela LeDefinicaoTabela(const QString &texto); // one table's text (tests)
QString PastaEsquema();

// Creates every table of the schema on an open connection to an empty database.
void CriaTabelasEsquema(Ligacao &ligacao, const QString &pasta = QString());

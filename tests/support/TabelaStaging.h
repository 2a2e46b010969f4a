#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <cstdint>
#include <vector>

class Ligacao;

// Staging tables made as the staging copy makes them from dBase fields, and
// rows for them.

// A dBase field of a source file.
struct CampoCopia {
    const char *nome;
    char tipo; // 'C', 'D' or 'N'
    int tamanho;
    int decimais = 2; // 'N' only
};

// The staging table `nome` from its fields, as the copy defines it (its own
// NumRegisto and Convertido included).
void CriaTabelaDaCopia(Ligacao &staging, const QString &nome, const std::vector<CampoCopia> &campos);

// An amount given as text ("12.5") as the copy stores it; 0 for no amount.
QVariant MontanteStaging(const QString &texto);

// Inserts one row, the values as parameters in the columns' order and
// committed; the new row's NumRegisto.
int32_t InsereRegisto(Ligacao &l, const QString &tabela, const QStringList &colunas, const QVariantList &valores);

// The rows of every table of an embedded database, together.
long ContaLinhasDasTabelas(Ligacao &l);

// A movement type of the target: its code (also its description), series,
// module, effects, VAT effect and the source key it is found by (Observa).
struct TipoMovimentoTeste {
    QString codigo, ultNumero, modulo;
    QString afectaStk, afectaCli, afectaFor, afectaBan, afectaCaixa;
    int afectaIva = 0;
    QString observa;
};
void InsereTipoMovTeste(Ligacao &destino, const TipoMovimentoTeste &t);

#pragma once

#include "db/Ligacao.h"
#include "support/JanelaFalsa.h"

#include <QStringList>
#include <QTemporaryDir>
#include <QVariantList>
#include <gtest/gtest.h>

#include <memory>

// A test fixture: a temporary embedded server folder with the target database
// created from schema/ (ParamGeral filled with one row), a fake window pointing
// at it, and open connections to the target and (when made) the staging database.
class ServidorTeste : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    QString Servidor() const { return QStringLiteral("sqlite:") + pasta.path(); }
    static QString NomeDestino() { return QStringLiteral("Orvan01"); }
    static QString NomeStaging() { return QStringLiteral("ZD_Orvan01"); }

    // Creates the staging database (empty) and opens `staging` on it.
    void CriaStaging();
    // Creates a staging table from a definition text in the schema format.
    void CriaTabelaStaging(const QString &definicao);
    // Inserts one row: the columns and values in order.
    static void Insere(Ligacao &l, const QString &tabela, const QStringList &colunas, const QVariantList &valores);
    // The first column of the query's first row, or an invalid QVariant without rows.
    static QVariant Valor(Ligacao &l, const QString &sql);
    static int Conta(Ligacao &l, const QString &tabela, const QString &condicao = QString());
    // One text per row of the query, its columns joined by the separator.
    static QStringList LinhasConsulta(Ligacao &l, const QString &sql, QChar separador = QLatin1Char(' '));
    // The lines of the report's file beside the staging database, oldest first.
    QStringList LinhasFicheiroRelatorio() const;
    QString CaminhoRelatorio() const { return pasta.filePath(NomeStaging() + QStringLiteral("-relatorio.txt")); }

    QTemporaryDir pasta;
    JanelaFalsa janela;
    Ligacao destino;
    Ligacao staging;
};

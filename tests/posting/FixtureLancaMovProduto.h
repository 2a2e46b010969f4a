/*
 * Fixture for tests of LancaMovProduto: SetUp builds the ZdPr03 staging table and seeds the target
 * with four VAT codes, the products "S/Codigo" and "P1" and the movement type "C05". A test fills
 * staging lines, often starting from Linha(), adjusts an ArgumentosMovProduto whose defaults
 * describe client document C05 number 123 of 2014, and calls Lanca. It then reads the results
 * back: MovProduto rows through Linhas or LinhasDoNumero, the staging Convertido flags through
 * Convertidos, and product rows through Produto. Amounts read back are turned into Montante with M
 * for comparison.
 */
#pragma once

#include "common/Definicoes.h"
#include "common/Montante.h"
#include "db/Registos.h"
#include "posting/LancaMovProduto.h"
#include "support/LinhasProduto.h"
#include "support/ServidorTeste.h"

#include <QVariantMap>

#include <vector>

// The arguments of one posting call, as a client document passes them.
struct ArgumentosMovProduto {
    QString tipo = QStringLiteral("C05");
    QString numero = QStringLiteral("123");
    QString data = QStringLiteral("2014-03-20");
    QString ano = QStringLiteral("2014");
    QString terceiro = QStringLiteral("C1");
    QString cliFor = QStringLiteral("C");
    QString num1 = QStringLiteral("1"), num2, num3;
    QString dataOrigem = QStringLiteral("15/03/2014"); // the lines' own (LinhaZdPr03)
    QString codigoOrigem = QStringLiteral("C1");
    QString aplic = QStringLiteral("ST");
    QString afectaCli = QStringLiteral("NA"), afectaFor = QStringLiteral("NA"), afectaStk = QStringLiteral("NA");
    QString tipoOrigem;
    bool modoGuia = false, dataDaLinha = false, soUmaLinha = false;
    int32_t numRegisto = 0;
};

class LancaMovProdutoTeste : public ServidorTeste {
protected:
    void SetUp() override
    {
        ServidorTeste::SetUp();
        // The base setup runs first, and the staging table must exist before CriaZdPr03 adds the
        // line table to it.
        CriaStaging();
        CriaZdPr03(staging);
        CasasDecimais = 2;
        // Zero code lengths for products, clients and suppliers, so codes such as "C1" and "P1"
        // are used as written.
        TamCodProduto = TamCodCliente = TamCodFornece = 0;
        // Rows 01 to 04 pair a "V" and a "C" entry at 23 and at 0.
        InsereTabIva(destino, QStringLiteral("01"), QStringLiteral("V"), 23);
        InsereTabIva(destino, QStringLiteral("02"), QStringLiteral("C"), 23);
        InsereTabIva(destino, QStringLiteral("03"), QStringLiteral("V"), 0);
        InsereTabIva(destino, QStringLiteral("04"), QStringLiteral("C"), 0);
        InsereProduto(destino, {QStringLiteral("S/Codigo"), {}, {}, {}, {}});
        InsereProduto(destino, {QStringLiteral("P1"), {}, {}, {}, {}});
        // The default ArgumentosMovProduto::tipo is "C05", so Lanca finds this type with no
        // further setup.
        InsereTipoMovimento(destino, QStringLiteral("C05"), "00000100");
    }

    void TearDown() override
    {
        // Put back to 0 before the base teardown, so a test that changes a code length cannot pass
        // it on to the next test.
        TamCodProduto = TamCodCliente = TamCodFornece = 0;
        ServidorTeste::TearDown();
    }

    // A client line of document 1 of client C1, with its changes.
    static LinhaZdPr03 Linha()
    {
        LinhaZdPr03 l;
        l.clie = QStringLiteral("C1");
        return l;
    }

    void Lanca(ArgumentosMovProduto &a)
    {
        // Passes every field of the arguments, in order, to the posting routine.
        LancaMovProduto(staging, destino, a.tipo, a.numero, a.data, a.ano, a.terceiro, a.cliFor, a.num1, a.num2,
                        a.num3, a.dataOrigem, a.codigoOrigem, a.aplic, a.afectaCli, a.afectaFor, a.afectaStk,
                        a.tipoOrigem, a.modoGuia, a.dataDaLinha, a.soUmaLinha, a.numRegisto);
    }

    // The rows of a table, in the order written.
    std::vector<QVariantMap> Linhas(const QString &tabela = QStringLiteral("MovProduto"),
                                    const QString &condicao = QString(),
                                    const QString &ordem = QStringLiteral(" order by NumRegisto"))
    {
        std::vector<QVariantMap> r;
        Registos rs;
        // The condition gets " where " only when it is not empty, and the order text already
        // starts with a space. Produto passes an empty order, which gives "select * from Produtos
        // where Codigo = 'P1'".
        rs.Abre(destino, QStringLiteral("select * from ") + tabela
                             + (condicao.isEmpty() ? QString() : QStringLiteral(" where ") + condicao) + ordem);
        for (; !rs.Fim(); rs.MoveSeguinte()) {
            QVariantMap linha;
            for (int i = 0; i < rs.NumeroCampos(); ++i)
                linha.insert(rs.Campo(i).nome, rs.Valor(i));
            r.push_back(linha);
        }
        return r;
    }

    // The rows of document number n (its Numero filled to 8).
    std::vector<QVariantMap> LinhasDoNumero(const QString &n)
    {
        // arg pads on the left to width 8, so "123" matches Numero "00000123".
        return Linhas(QStringLiteral("MovProduto"), QStringLiteral("Numero = '%1'").arg(n, 8, QLatin1Char('0')));
    }

    // "N" or "S" for each staging line, in order.
    QString Convertidos()
    {
        QString r;
        Registos rs;
        rs.Abre(staging, QStringLiteral("select Convertido from ZDPR03 order by NumRegisto"));
        // One character per staging line, so three lines give a three-character string.
        for (; !rs.Fim(); rs.MoveSeguinte())
            r += rs.Valor(0).toString();
        return r;
    }

    QVariantMap Produto(const QString &codigo)
    {
        const auto p = Linhas(QStringLiteral("Produtos"), QStringLiteral("Codigo = '") + codigo + QLatin1Char('\''), QString());
        // An empty map when no product has that code.
        return p.empty() ? QVariantMap() : p.front();
    }

    static Montante M(const QVariant &v) { return Montante::DeVariant(v); }
};

/*
 * Exercises LancaMovCaixa and LancaMovBanco against the ServidorTeste fixture's target database,
 * destino, and reads back the rows they write to MovCaixa and MovBanco along with the report and
 * messages collected in janela. Cash postings are checked column by column. They are also checked
 * for refusing the effect NA in any case or padding, and for refusing a document already posted
 * under the same type, number, year and payment form. Bank postings are checked for their columns
 * and for writing repeated documents freely. A failing bank insert is expected to return false
 * with one report line and leave the connection usable.
 */
#include "db/Ligacao.h"
#include "db/Esquema.h"
#include "posting/LancaMovCaixaBanco.h"
#include "support/ApoioLancamentos.h"
#include "support/ServidorTeste.h"

#include <QDate>
#include <QRegularExpression>

namespace {

// Builds QStrings from UTF-8 literals so accented report text such as "não" compares equal to what
// the posting code writes.
QString U(const char *texto) { return QString::fromUtf8(texto); }

class LancaMovCaixaBancoTeste : public ServidorTeste {
protected:
    // Posts one cash movement with the same amounts, VAT tables and rates every time; only the
    // keys, date, payment form and total vary. In order the fixed values are four values 1 to 4,
    // four discounts 0.1 to 0.4, four VAT amounts 0.23 to 0.92, tables 03/02/01/07 and rates 23,
    // 13, 6 and an empty fourth.
    bool Caixa(const char *caixa, const char *afecta, const char *tipo, const char *numero, const char *data,
               const char *pagaComo, const char *total = "100")
    {
        // An empty Montante for the fourth VAT rate, read back as TaxIva4 "0".
        const Montante z;
        return LancaMovCaixa(destino, U(caixa), U(data), U(afecta), U(tipo), U(numero), U(pagaComo), Dinheiro("1"),
                             Dinheiro("2"), Dinheiro("3"), Dinheiro("4"), Dinheiro("0.1"), Dinheiro("0.2"),
                             Dinheiro("0.3"), Dinheiro("0.4"), Dinheiro("0.23"), Dinheiro("0.46"), Dinheiro("0.69"),
                             Dinheiro("0.92"), U("03"), U("02"), U("01"), U("07"), Dinheiro("23"), Dinheiro("13"),
                             Dinheiro("6"), z, Dinheiro(total), U("Saldo Inicial"), U("ignorado"), U("Entidade"));
    }

    // Posts one bank movement dated 2016-01-01 with effect D+ and 1234.56; the defaults give the
    // type and number that MovimentoDeBancoSemTesteDeRepetidos posts again.
    bool Banco(const char *banco, const char *conta, const char *tipo = "SIB", const char *numero = "00000004")
    {
        return LancaMovBanco(destino, U(banco), U(conta), U("2016-01-01"), U("D+"), U(tipo), U(numero), U("D"),
                             Dinheiro("1234.56"), U("ordem"), U("Lisboa"), U("Saldo Inicial"), U(""), U("001"));
    }
};

TEST_F(LancaMovCaixaBancoTeste, MovimentoDeCaixaComTodasAsColunas)
{
    // The type carries trailing blanks and the row must hold "SIC", so the type is trimmed before
    // it is written.
    EXPECT_TRUE(Caixa("01", "R+", "SIC  ", "00000008", "2016-01-01", "D", "150.75"));
    const QVariantMap linha = UltimaLinha(destino, QStringLiteral("MovCaixa"));
    // Ano is the year of Data, ValCambio is 1 with no currency in Cambio, and Utilizador is "00".
    const Colunas esperadas = {
        {"Caixa", "01"}, {"Data", "2016-01-01"}, {"Afecta", "R+"}, {"Tipo", "SIC"}, {"Numero", "00000008"},
        {"Ano", "2016"}, {"PagaComo", "D"}, {"Valor1", "1"}, {"Valor2", "2"}, {"Valor3", "3"}, {"Valor4", "4"},
        {"Desconto1", "0.1"}, {"Desconto2", "0.2"}, {"Desconto3", "0.3"}, {"Desconto4", "0.4"},
        {"ValIva1", "0.23"}, {"ValIva2", "0.46"}, {"ValIva3", "0.69"}, {"ValIva4", "0.92"}, {"Tabiva1", "03"},
        {"Tabiva2", "02"}, {"Tabiva3", "01"}, {"Tabiva4", "07"}, {"TaxIva1", "23"}, {"TaxIva2", "13"},
        {"TaxIva3", "6"}, {"TaxIva4", "0"}, {"ValorTotal", "150.75"}, {"IvaIntra1", "0"}, {"IvaIntra2", "0"},
        {"IvaIntra3", "0"}, {"IvaIntra4", "0"}, {"Cambio", ""}, {"ValCambio", "1"}, {"Observa", "Saldo Inicial"},
        {"NomeEntidade", "Entidade"}, {"Utilizador", "00"},
    };
    // Hora depends on the clock, so it takes no fixed value here; its form and agreement with
    // DataSys are checked below.
    const Colunas hora = {{"Hora", ""}};
    ComparaColunas(linha, esperadas, "caixa");
    TodasDefinidas(linha, {&esperadas, &hora}, "caixa");
    // Hora is the hour and minute of DataSys, two digits each.
    const QString dataSys = linha.value(QStringLiteral("DataSys")).toString();
    const QString h = linha.value(QStringLiteral("Hora")).toString();
    static const QRegularExpression formato(QStringLiteral("^([01]\\d|2[0-3]):[0-5]\\d$"));
    EXPECT_TRUE(formato.match(h).hasMatch()) << h.toStdString();
    // The five characters at positions 11 to 15 of DataSys, e.g. 14:05, must equal Hora.
    EXPECT_EQ(dataSys.mid(11, 5), h) << dataSys.toStdString();
    EXPECT_EQ(janela.relatorio, QString());
}

TEST_F(LancaMovCaixaBancoTeste, CaixaRecusaTipoSemEfeitoEDocumentoRepetido)
{
    // The calls run in order against the same table, so the later duplicate cases depend on the
    // row "primeiro" wrote; escreve is both the expected return value and whether one row is
    // added.
    const struct {
        const char *nome, *caixa, *afecta, *tipo, *numero, *data, *pagaComo;
        bool escreve;
    } chamadas[] = {
        {"efeito NA", "01", "NA", "SIC", "00000001", "2016-01-01", "D", false},
        {"efeito na com brancos", "01", " na ", "SIC", "00000001", "2016-01-01", "D", false},
        {"efeito Na", "01", "Na", "SIC", "00000001", "2016-01-01", "D", false},
        {"primeiro", "01", "R+", "SIC", "00000001", "2016-01-01", "D", true},
        {"mesma chave, mesma caixa", "01", "R+", "SIC", "00000001", "2016-01-01", "D", false},
        {"mesma chave, outra caixa", "02", "P-", "SIC", "00000001", "2016-01-01", "D", false},
        {"mesma chave, tipo com brancos", "02", "R+", "SIC ", "00000001", "2016-05-01", "D", false},
        {"outra forma de pagamento", "01", "R+", "SIC", "00000001", "2016-01-01", "N", true},
        {"outro ano", "01", "R+", "SIC", "00000001", "2017-01-01", "D", true},
        {"outro numero", "01", "R+", "SIC", "00000002", "2016-01-01", "D", true},
        {"outro tipo", "01", "R+", "SID", "00000001", "2016-01-01", "D", true},
        {"apostrofo no numero", "01", "R+", "SIC", "0000'001", "2016-01-01", "D", true},
    };
    // Running count of the rows that should exist, checked after every call so a wrong write or
    // refusal is pinned to the case that made it.
    int linhas = 0;
    // The cases set the duplicate key as trimmed type, number, year of the date and payment form.
    // The cash box and effect are not part of it, so a different box with P-, or a padded type
    // dated May of the same year, is refused. Changing any key part writes.
    for (const auto &c : chamadas) {
        EXPECT_EQ(Caixa(c.caixa, c.afecta, c.tipo, c.numero, c.data, c.pagaComo), c.escreve) << c.nome;
        linhas += c.escreve ? 1 : 0;
        EXPECT_EQ(Conta(destino, QStringLiteral("MovCaixa")), linhas) << c.nome;
    }
    EXPECT_EQ(janela.relatorio, QString()); // a refused movement is no inconsistency
    // A refusal raises no message box either.
    EXPECT_TRUE(janela.mensagens.empty());
}

TEST_F(LancaMovCaixaBancoTeste, MovimentoDeBancoSemTesteDeRepetidos)
{
    // Posted directly with a type carrying a trailing blank; the row must hold "SIB".
    EXPECT_TRUE(LancaMovBanco(destino, U("01"), U("PT5000001"), U("2016-01-01"), U("D+"), U("SIB "), U("00000004"),
                              U("D"), Dinheiro("1234.56"), U("ordem"), U("Lisboa"), U("Saldo Inicial"), U("x"), U("y")));
    const QVariantMap linha = UltimaLinha(destino, QStringLiteral("MovBanco"));
    const Colunas esperadas = {
        {"Banco", "01"}, {"Conta", "PT5000001"}, {"Data", "2016-01-01"}, {"Afecta", "D+"}, {"Tipo", "SIB"},
        {"Numero", "00000004"}, {"Ano", "2016"}, {"ValorTotal", "1234.56"}, {"Ordem", "ordem"},
        {"LocalEmissao", "Lisboa"}, {"PagaComo", "D"}, {"Observa", "Saldo Inicial"}, {"ObservaReconc", ""},
        {"DataReconciliacao", ""}, {"DataVencimento", ""}, {"DataDesconto", ""}, {"ValReconcilia", "0"},
        {"Descontou", "-"}, {"Cambio", ""}, {"ValCambio", "1"}, {"ConfRec", "N"}, {"Caixa", ""},
        {"Automatico", ""}, {"TipoOrigem", ""}, {"NumeroOrigem", ""}, {"AnoOrigem", ""},
        {"LancaReciboNoProcPreDatado", ""}, {"CliFor", ""}, {"Terceiro", ""}, {"NumCheque", ""},
        {"TotalExtracto", "0"}, {"Utilizador", "00"},
    };
    // Not set: EuroTaxa, which the movement history writes.
    const Colunas outras = {{"DataSysNova", ""}, {"EuroTaxa", nullptr}};
    ComparaColunas(linha, esperadas, "banco");
    // EuroTaxa must be null, checked on its own as well as through outras.
    ComparaColunas(linha, {{"EuroTaxa", nullptr}}, "banco");
    TodasDefinidas(linha, {&esperadas, &outras}, "banco");
    // Today, four-digit year and two-digit month and day (the test may straddle midnight).
    const QString nova = linha.value(QStringLiteral("DataSysNova")).toString();
    const QDate hoje = QDate::currentDate();
    EXPECT_TRUE(nova == hoje.toString(QStringLiteral("yyyy-MM-dd"))
                || nova == hoje.addDays(-1).toString(QStringLiteral("yyyy-MM-dd")))
        << nova.toStdString();

    // The same type and number again, for the same account and another: two more rows.
    EXPECT_TRUE(Banco("01", "PT5000001", "SIB", "00000004"));
    // Same type and number as the first row, for the same account and for another bank; both are
    // written, so LancaMovBanco refuses no repeated document.
    EXPECT_TRUE(Banco("02", "PT9000009", "SIB", "00000004"));
    EXPECT_EQ(Conta(destino, QStringLiteral("MovBanco"), QStringLiteral("Tipo='SIB' and Numero='00000004'")), 3);
    EXPECT_EQ(janela.relatorio, QString());
}

TEST_F(LancaMovCaixaBancoTeste, BancoQueFalhaDizOErroEDevolveFalso)
{
    // A MovBanco without DataSysNova, as an older target might have it.
    const QString semColuna = QStringLiteral("MovBanco\n  NumRegisto identity\n  Banco varchar(2)\n  Conta varchar(20)\n"
                                             "  Data varchar(10)\n  Tipo varchar(3)\n  Numero varchar(20)\n");
    const struct {
        const char *nome;
        const char *conta;
        bool semDataSysNova;
    } casos[] = {
        {"conta maior do que a coluna", "PT50000000000000000000001", false},
        {"tabela sem uma das colunas", "PT5000001", true},
    };
    for (const auto &c : casos) {
        if (c.semDataSysNova) {
            // Replaces MovBanco with the older definition, so the insert names a column that is
            // not there.
            destino.Executa(QStringLiteral("drop table MovBanco"));
            CriaTabela(destino, LeDefinicaoTabela(semColuna));
        }
        // Cleared for each case so the report holds only the line this case produces.
        janela.relatorio.clear();
        const int antes = Conta(destino, QStringLiteral("MovBanco"));
        // In the first case the 25-character account does not fit Conta's varchar(20), so the
        // insert fails.
        EXPECT_FALSE(Banco("07", c.conta, "SIB", "00000009")) << c.nome;
        EXPECT_EQ(Conta(destino, QStringLiteral("MovBanco")), antes) << c.nome;
        const QStringList linhas = janela.LinhasRelatorio();
        ASSERT_EQ(linhas.size(), 1) << c.nome;
        // The report line names bank, account and document, then carries the database's error text
        // after "Erro: ".
        const QString esperado = U("Movimento de Banco não Lançado-> Banco 07 Conta ") + U(c.conta)
                                 + U(" Doc nº 00000009 Erro: ");
        EXPECT_TRUE(linhas.at(0).startsWith(esperado)) << linhas.at(0).toStdString();
        EXPECT_GT(linhas.at(0).size(), esperado.size()) << c.nome << ": the error is named";
        EXPECT_TRUE(janela.mensagens.empty()) << c.nome; // the run goes on without a message box
        // Only checked while the table still has every column; after the drop every insert would
        // fail the same way.
        if (!c.semDataSysNova) {
            // The connection stays usable: the next account is written.
            EXPECT_TRUE(Banco("07", "PT5000001", "SIB", "00000010")) << c.nome;
            EXPECT_EQ(Conta(destino, QStringLiteral("MovBanco")), antes + 1) << c.nome;
        }
    }
}

} // namespace

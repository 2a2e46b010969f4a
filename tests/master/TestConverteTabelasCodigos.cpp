/*
 * Tests ConverteTabela on the code tables: rows inserted into staging tables are converted into
 * the destino target tables. The checks cover the derived codes and descriptions, the audit
 * columns, and the fields of janela (progress bounds, status lines, wait cursor, messages). The
 * `eliminar` argument's pre-delete is tested, and so is how a database error reaches the caller.
 * Each test fills staging through Origem, runs Converte, then reads the results back with Destino,
 * Equivalencias or Conta.
 */
#include "db/ErroBD.h"
#include "db/Registos.h"
#include "master/ConverteTabela.h"
#include "support/ServidorTeste.h"

#include <map>

namespace {

using Linhas = std::map<QString, QString>; // Codigo -> Descricao

// Fixture that builds the staging tables each test reads from, plus helpers to seed rows, run the
// conversion and read the results back.
class TabelasCodigos : public ServidorTeste {
protected:
    // Each table spec is a name line followed by indented column lines. NumRegisto identity
    // numbers rows in insertion order, which Equivalencias sorts by and which the row error
    // message quotes.
    void SetUp() override
    {
        ServidorTeste::SetUp();
        CriaStaging();
        // ZdTb06 carries three money columns, used by the discount test.
        CriaTabelaStaging(QStringLiteral("ZdTb06\n  NumRegisto identity\n  CONVERTIDO varchar(1)\n  Codi varchar(10)\n"
                                         "  Descr varchar(40)\n  Desc1 money\n  Desc2 money\n  Desc3 money\n"));
        CriaTabelaStaging(QStringLiteral("ZdVd01\n  NumRegisto identity\n  CONVERTIDO varchar(1)\n  Codi varchar(10)\n  Nome varchar(40)\n"));
        CriaTabelaStaging(QStringLiteral("ZdTb02\n  NumRegisto identity\n  CONVERTIDO varchar(1)\n  Codi varchar(10)\n  Descr varchar(40)\n"));
        CriaTabelaStaging(QStringLiteral("ZdTb10\n  NumRegisto identity\n  CONVERTIDO varchar(1)\n  Codi varchar(10)\n"
                                         "  Descr varchar(40)\n  Equivalencia varchar(3)\n"));
        CriaTabelaStaging(QStringLiteral("ZdTb11\n  NumRegisto identity\n  CONVERTIDO varchar(1)\n  Codi varchar(10)\n"
                                         "  Coda varchar(10)\n  Descr varchar(40)\n  Equivalencia varchar(3)\n"));
    }

    // Every seeded row is marked CONVERTIDO='N' ahead of the given columns. The lists are copied
    // so the caller's stay unchanged.
    void Origem(const QString &tabela, const QStringList &colunas, const QVariantList &valores)
    {
        QStringList c = colunas;
        QVariantList v = valores;
        c.prepend(QStringLiteral("CONVERTIDO"));
        v.prepend(QStringLiteral("N"));
        Insere(staging, tabela, c, v);
    }

    // Works on a copy of the key because ConverteTabela rewrites its argument: " tabfamcli " comes
    // back as "TABFAMCLI". With eliminar 0 the target rows are kept; with 1 they are deleted
    // first.
    QString Converte(const QString &chave, int16_t eliminar = 0)
    {
        QString tabela = chave;
        ConverteTabela(tabela, eliminar);
        return tabela;
    }

    // Keyed by Codigo, so row order does not matter in comparisons.
    Linhas Destino(const QString &tabela)
    {
        Linhas r;
        Registos rs;
        rs.Abre(destino, QStringLiteral("select Codigo, Descricao from ") + tabela);
        for (; !rs.Fim(); rs.MoveSeguinte())
            r[rs.Valor(0).toString()] = rs.Valor(1).toString();
        return r;
    }

    // Rows come back in NumRegisto order, and a null is shown as "<null>" so it differs from an
    // empty string.
    QStringList Equivalencias(const QString &tabela)
    {
        QStringList r;
        Registos rs;
        rs.Abre(staging, QStringLiteral("select Equivalencia from ") + tabela + QStringLiteral(" order by NumRegisto"));
        for (; !rs.Fim(); rs.MoveSeguinte())
            r << (rs.Valor(0).isNull() ? QStringLiteral("<null>") : rs.Valor(0).toString());
        return r;
    }
};

// One code table per case: target key, staging table, its name column, source rows as Codi and
// name, and the expected target map.
struct CasoCodigo {
    const char *chave;
    const char *origem;
    const char *colunaNome;
    std::vector<std::pair<QString, QString>> linhas; // source Codi, name
    Linhas esperado;
};

// Each code table's own code derivation: the cut to the last characters, the
// apostrophe, collisions where the first row read wins, blank codes skipped;
// and which descriptions keep their apostrophes.
TEST_F(TabelasCodigos, DerivaCodigoDeCadaTabela)
{
    // TabVendedor keeps the last two characters, so "101" and "201" both give "01" and the first
    // row read (Ana) wins. "3'4" becomes "´4", and an all-blank code is skipped. TabFamCli keeps
    // the last three ("1234" gives "234") and trims "  5" to "5", while its description keeps the
    // straight apostrophe. TabDescontosTabelados keeps the whole code, and "abc123" adds no row
    // beside "ABC123".
    const CasoCodigo casos[] = {
        {"TabVendedor", "ZdVd01", "Nome",
         {{"101", "Ana"}, {"201", "Rui"}, {"7", "Zé"}, {"   ", "Branco"}, {"3'4", "D'Ana"}, {"9", "   "}},
         {{"01", "Ana"}, {"7", "Zé"}, {"´4", "D´Ana"}, {"9", ""}}},
        {"TabFamCli", "ZdTb02", "Descr",
         {{"1234", "Mil"}, {"12", "Doze"}, {"A'1", "Com 'aspas'"}, {"  5", "Cinco"}},
         {{"234", "Mil"}, {"12", "Doze"}, {"A´1", "Com 'aspas'"}, {"5", "Cinco"}}},
        {"TabDescontosTabelados", "ZdTb06", "Descr",
         {{"ABC123", "Tab 'x'"}, {"abc123", "Outra"}, {"", "Vazia"}},
         {{"ABC123", "Tab 'x'"}}},
    };
    for (const CasoCodigo &c : casos) {
        SCOPED_TRACE(c.chave);
        for (const auto &[codi, nome] : c.linhas)
            Origem(QLatin1String(c.origem), {QStringLiteral("Codi"), QLatin1String(c.colunaNome)}, {codi, nome});
        Converte(QLatin1String(c.chave));
        EXPECT_EQ(Destino(QLatin1String(c.chave)), c.esperado);
        // Every written row gets Utilizador '00' and a DataSys value.
        EXPECT_EQ(Conta(destino, QLatin1String(c.chave), QStringLiteral("Utilizador='00' and DataSys is not null")),
                  static_cast<int>(c.esperado.size()));
        // maximo is the row count plus one, and valor counts every row read, skipped ones
        // included: 6 vendor rows give 7 and 6.
        EXPECT_EQ(janela.maximo, static_cast<int>(c.linhas.size()) + 1);
        EXPECT_EQ(janela.valor, static_cast<int>(c.linhas.size()));
    }
}

TEST_F(TabelasCodigos, VendedorComColunasVaziasENaoNulas)
{
    // A blank name is stored as '', and Contactos and Sexo are filled with '' rather than left
    // null.
    Origem(QStringLiteral("ZdVd01"), {QStringLiteral("Codi"), QStringLiteral("Nome")}, {QStringLiteral("01"), QStringLiteral("   ")});
    Converte(QStringLiteral("TabVendedor"));
    EXPECT_EQ(Conta(destino, QStringLiteral("TabVendedor"),
                    QStringLiteral("Codigo='01' and Descricao='' and Contactos='' and Sexo=''")),
              1);
}

TEST_F(TabelasCodigos, DescontosCopiaOsTresDescontos)
{
    Origem(QStringLiteral("ZdTb06"), {QStringLiteral("Codi"), QStringLiteral("Descr"), QStringLiteral("Desc1"), QStringLiteral("Desc2"), QStringLiteral("Desc3")},
           {QStringLiteral("T1"), QStringLiteral("Tabela"), 10.0, 5.5, 2.25});
    Converte(QStringLiteral("TabDescontosTabelados"));
    // Desc1, Desc2 and Desc3 land in Desconto1, Desconto2 and Desconto3 unchanged.
    EXPECT_DOUBLE_EQ(Valor(destino, QStringLiteral("select Desconto1 from TabDescontosTabelados")).toDouble(), 10.0);
    EXPECT_DOUBLE_EQ(Valor(destino, QStringLiteral("select Desconto2 from TabDescontosTabelados")).toDouble(), 5.5);
    EXPECT_DOUBLE_EQ(Valor(destino, QStringLiteral("select Desconto3 from TabDescontosTabelados")).toDouble(), 2.25);
}

TEST_F(TabelasCodigos, ChaveAparadaEMaiusculaNaVariavelDoChamador)
{
    Origem(QStringLiteral("ZdTb02"), {QStringLiteral("Codi"), QStringLiteral("Descr")}, {QStringLiteral("1"), QStringLiteral("Uma")});
    // The returned value is the caller's variable after the call, trimmed and upper-cased.
    EXPECT_EQ(Converte(QStringLiteral(" tabfamcli ")), QStringLiteral("TABFAMCLI"));
    EXPECT_EQ(Destino(QStringLiteral("TabFamCli")), (Linhas{{QStringLiteral("1"), QStringLiteral("Uma")}}));
    // estado holds the latest status line, and the wait cursor is back at 0 when the call returns.
    EXPECT_EQ(janela.estado, QStringLiteral("\r\nTABFAMCLI -> 1"));
    EXPECT_EQ(janela.cursorEspera, 0);
}

TEST_F(TabelasCodigos, LinhaDeEstadoParaCadaLinhaMesmoComCodigoVazio)
{
    Origem(QStringLiteral("ZdVd01"), {QStringLiteral("Codi"), QStringLiteral("Nome")}, {QStringLiteral("101"), QStringLiteral("Ana")});
    Origem(QStringLiteral("ZdVd01"), {QStringLiteral("Codi"), QStringLiteral("Nome")}, {QStringLiteral("  "), QStringLiteral("Nada")});
    Converte(QStringLiteral("TabVendedor"));
    // estados can hold empty entries between lines, so they are dropped first. The blank-code row
    // still gets a line, with nothing after the arrow.
    janela.estados.removeAll(QString());
    EXPECT_EQ(janela.estados, (QStringList{QStringLiteral("\r\nTABVENDEDOR -> 01"), QStringLiteral("\r\nTABVENDEDOR -> ")}));
}

// Keys of the other converter, and texts that are no key, convert nothing.
TEST_F(TabelasCodigos, ChaveDeOutraRotinaNadaFaz)
{
    Origem(QStringLiteral("ZdVd01"), {QStringLiteral("Codi"), QStringLiteral("Nome")}, {QStringLiteral("1"), QStringLiteral("Ana")});
    Insere(destino, QStringLiteral("TabVendedor"), {QStringLiteral("Codigo"), QStringLiteral("Descricao")}, {QStringLiteral("XX"), QStringLiteral("Antigo")});
    // eliminar is 1 so that any deletion would show, and valor is preset to 7 to prove these keys
    // reset it to 0.
    for (const char *chave : {"PagaComo", "Bancos", "Caixas", "Vendedor", ""}) {
        SCOPED_TRACE(chave);
        janela.valor = 7;
        Converte(QLatin1String(chave), 1);
        EXPECT_EQ(janela.valor, 0);
        EXPECT_TRUE(janela.estados.isEmpty());
        EXPECT_EQ(janela.cursorEspera, 0);
        EXPECT_TRUE(janela.mensagens.empty());
    }
    // The existing target row survives every one of these calls.
    EXPECT_EQ(Destino(QStringLiteral("TabVendedor")), (Linhas{{QStringLiteral("XX"), QStringLiteral("Antigo")}}));
}

TEST_F(TabelasCodigos, EliminarApagaAntesDeConverter)
{
    Insere(destino, QStringLiteral("TabVendedor"), {QStringLiteral("Codigo"), QStringLiteral("Descricao")}, {QStringLiteral("XX"), QStringLiteral("Antigo")});
    Insere(destino, QStringLiteral("TabVendedor"), {QStringLiteral("Codigo"), QStringLiteral("Descricao")}, {QStringLiteral("01"), QStringLiteral("Antigo 01")});
    Origem(QStringLiteral("ZdVd01"), {QStringLiteral("Codi"), QStringLiteral("Nome")}, {QStringLiteral("101"), QStringLiteral("Ana")});

    // With eliminar 0, the "01" derived from "101" does not overwrite the existing "01" row.
    Converte(QStringLiteral("TabVendedor"), 0);
    EXPECT_EQ(Destino(QStringLiteral("TabVendedor")),
              (Linhas{{QStringLiteral("XX"), QStringLiteral("Antigo")}, {QStringLiteral("01"), QStringLiteral("Antigo 01")}}));

    janela.estados.clear();
    // With eliminar 1, both old rows go, and the first non-empty status line is the deletion
    // notice.
    Converte(QStringLiteral("TabVendedor"), 1);
    EXPECT_EQ(Destino(QStringLiteral("TabVendedor")), (Linhas{{QStringLiteral("01"), QStringLiteral("Ana")}}));
    janela.estados.removeAll(QString());
    ASSERT_FALSE(janela.estados.isEmpty());
    EXPECT_EQ(janela.estados.first(), QStringLiteral("\r\nEliminando Registos na Tabela TABVENDEDOR..."));
}

TEST_F(TabelasCodigos, TabelaOrigemVaziaNadaEscreve)
{
    // An empty source still sets maximo to 0 + 1 = 1.
    Converte(QStringLiteral("TabGrupoPro"));
    EXPECT_EQ(janela.maximo, 1);
    EXPECT_EQ(janela.valor, 0);
    EXPECT_EQ(Conta(destino, QStringLiteral("TabGrupoPro")), 0);
    EXPECT_TRUE(janela.estados.isEmpty());
}

// A missing staging table ends the call with the database error, and the exit
// still resets the pointer; the caller shows the message.
TEST_F(TabelasCodigos, ErroSobeEASaidaRepoeOPonteiro)
{
    // Without its staging table the read fails inside ConverteTabela.
    staging.Executa(QStringLiteral("drop table ZdVd01"));
    EXPECT_THROW(Converte(QStringLiteral("TabVendedor")), ErroBD);
    EXPECT_EQ(janela.cursorEspera, 0);
    EXPECT_EQ(janela.maximo, 1);
}

// A row the target refuses (a description longer than its column) ends the
// call with the database's error and the staging row that caused it; the rows
// before it stay converted.
TEST_F(TabelasCodigos, ErroDeUmaLinhaNomeiaALinha)
{
    // Staging is widened to 80 characters so the 70-character description fits there but not in
    // the target.
    staging.Executa(QStringLiteral("drop table ZdTb02"));
    CriaTabelaStaging(QStringLiteral("ZdTb02\n  NumRegisto identity\n  CONVERTIDO varchar(1)\n  Codi varchar(10)\n  Descr varchar(80)\n"));
    Origem(QStringLiteral("ZdTb02"), {QStringLiteral("Codi"), QStringLiteral("Descr")}, {QStringLiteral("1"), QStringLiteral("Uma")});
    Origem(QStringLiteral("ZdTb02"), {QStringLiteral("Codi"), QStringLiteral("Descr")},
           {QStringLiteral("2"), QString(70, QLatin1Char('D'))});
    try {
        Converte(QStringLiteral("TabFamCli"));
        ADD_FAILURE() << "no error";
    } catch (const ErroBD &e) {
        // Numero and the start of Descricao are the database's own; the suffix names the staging
        // table and the failing NumRegisto.
        EXPECT_EQ(e.Numero(), 275) << e.what();
        EXPECT_TRUE(e.Descricao().startsWith(QStringLiteral("CHECK constraint failed"))) << e.what();
        EXPECT_TRUE(e.Descricao().endsWith(QStringLiteral(" (ZdTb02, NumRegisto 2)"))) << e.what();
    }
    // Row 1 was written before row 2 failed and stays.
    EXPECT_EQ(Destino(QStringLiteral("TabFamCli")), (Linhas{{QStringLiteral("1"), QStringLiteral("Uma")}}));
    EXPECT_EQ(janela.cursorEspera, 0);
}

TEST_F(TabelasCodigos, GruposRenumeradosPelaPosicao)
{
    // All three rows share Codi G9, so the codes can only come from their position.
    for (const char *d : {"Ferragens", "Tintas 'novas'", ""})
        Origem(QStringLiteral("ZdTb10"), {QStringLiteral("Codi"), QStringLiteral("Descr")}, {QStringLiteral("G9"), QLatin1String(d)});
    // A pre-existing 002 shows that a renumbered code does not overwrite a row already in the
    // target.
    Insere(destino, QStringLiteral("TabGrupoPro"), {QStringLiteral("Codigo"), QStringLiteral("Descricao")}, {QStringLiteral("002"), QStringLiteral("Já existia")});

    Converte(QStringLiteral("TabGrupoPro"));
    // Each staging row records its new code in Equivalencia: rows 1, 2 and 3 give 001, 002 and
    // 003.
    EXPECT_EQ(Equivalencias(QStringLiteral("ZdTb10")), (QStringList{QStringLiteral("001"), QStringLiteral("002"), QStringLiteral("003")}));
    // 002 keeps its old description. The empty description of 003 is stored as an empty string,
    // not null, as the count below checks.
    const Linhas esperado{{QStringLiteral("001"), QStringLiteral("Ferragens")},
                          {QStringLiteral("002"), QStringLiteral("Já existia")},
                          {QStringLiteral("003"), QString()}};
    EXPECT_EQ(Destino(QStringLiteral("TabGrupoPro")), esperado);
    EXPECT_EQ(Conta(destino, QStringLiteral("TabGrupoPro"), QStringLiteral("Descricao is null")), 0);
    janela.estados.removeAll(QString());
    EXPECT_EQ(janela.estados.last(), QStringLiteral("\r\nTABGRUPOPRO -> 003"));

    // A second run over the same rows gives the same codes and adds nothing.
    staging.Executa(QStringLiteral("update ZdTb10 set Equivalencia = null"));
    // Equivalencia is cleared and confirmed on staging before the second run, so that run starts
    // without the earlier codes.
    staging.ConfirmaGrupo();
    Converte(QStringLiteral("TabGrupoPro"));
    EXPECT_EQ(Equivalencias(QStringLiteral("ZdTb10")), (QStringList{QStringLiteral("001"), QStringLiteral("002"), QStringLiteral("003")}));
    EXPECT_EQ(Destino(QStringLiteral("TabGrupoPro")), esperado);
}

TEST_F(TabelasCodigos, FamiliasOrdenadasPorCodaSemCodaVazia)
{
    // Coda values: "B", empty, "a" and blank, spread over different Codi values.
    const char *linhas[][3] = {{"G1", "B", "Fam B"}, {"G1", "", "Sem"}, {"G2", "a", "Fam A"}, {"G3", "  ", "Branca"}};
    for (const auto &l : linhas)
        Origem(QStringLiteral("ZdTb11"), {QStringLiteral("Codi"), QStringLiteral("Coda"), QStringLiteral("Descr")},
               {QLatin1String(l[0]), QLatin1String(l[1]), QLatin1String(l[2])});
    Converte(QStringLiteral("TabFamPro"));
    // "a" sorts ahead of "B", giving 001 and 002. Rows with an empty or blank Coda get no code,
    // keep a null Equivalencia and write no row.
    EXPECT_EQ(Equivalencias(QStringLiteral("ZdTb11")),
              (QStringList{QStringLiteral("002"), QStringLiteral("<null>"), QStringLiteral("001"), QStringLiteral("<null>")}));
    EXPECT_EQ(Destino(QStringLiteral("TabFamPro")),
              (Linhas{{QStringLiteral("001"), QStringLiteral("Fam A")}, {QStringLiteral("002"), QStringLiteral("Fam B")}}));
    // maximo is 4 + 1 = 5, but valor is 2, counting only the rows that have a Coda.
    EXPECT_EQ(janela.maximo, 5);
    EXPECT_EQ(janela.valor, 2);
}

TEST_F(TabelasCodigos, EliminarDeixaSoOsGruposRenumerados)
{
    Insere(destino, QStringLiteral("TabGrupoPro"), {QStringLiteral("Codigo"), QStringLiteral("Descricao")}, {QStringLiteral("001"), QStringLiteral("Antigo")});
    Insere(destino, QStringLiteral("TabGrupoPro"), {QStringLiteral("Codigo"), QStringLiteral("Descricao")}, {QStringLiteral("050"), QStringLiteral("Outro")});
    Origem(QStringLiteral("ZdTb10"), {QStringLiteral("Codi"), QStringLiteral("Descr")}, {QStringLiteral("G"), QStringLiteral("Novo")});
    // eliminar removes both 001 and 050, so only the renumbered group remains.
    Converte(QStringLiteral("TabGrupoPro"), 1);
    EXPECT_EQ(Destino(QStringLiteral("TabGrupoPro")), (Linhas{{QStringLiteral("001"), QStringLiteral("Novo")}}));
}

} // namespace

/*
 * Tests loading, showing and updating movement types through the fake window.
 * CarregaTiposMovimento creates missing stock-only types from product lines, then fills
 * janela.tiposMov with the types that have movements. Selecciona loads that list, sets
 * janela.linhaTiposMov and calls MostraTipoMovimento, which fills the label and the selectors.
 * ActualizaTipoMovimento then writes the selector values to TabTipoMov and to every movement of
 * that type, or refuses with a message. Fotografia snapshots the six tables, so a refused or
 * failed update can be shown to leave them unchanged.
 */
#include "app/Comandos.h"
#include "posting/CriaTipoMovimento.h"
#include "support/ServidorTeste.h"

#include "db/Registos.h"

namespace {

using Sel = JanelaConversor::Seleccionador;

class ClassificaTiposMovimento : public ServidorTeste {
protected:
    // Bank and cash effects are always NA here. The first, empty argument is the text that ends up
    // in Observa, as Z09 shows below. ConfirmaGrupo commits the type so later reads see it.
    void Tipo(const QString &codigo, const QString &modulo, const QString &stk = QStringLiteral("NA"),
              const QString &cli = QStringLiteral("NA"), const QString &forn = QStringLiteral("NA"),
              const QString &descricao = QStringLiteral("Tipo"), int16_t iva = 0)
    {
        CriaTipoMovimento(destino, QString(), codigo, descricao, modulo, stk, cli, forn, QStringLiteral("NA"),
                          QStringLiteral("NA"), iva);
        destino.ConfirmaGrupo();
    }
    void MovCliente(const QString &tipo, const QString &modulo = QStringLiteral("CL"),
                    const QString &afecta = QStringLiteral("D+"))
    {
        Insere(destino, QStringLiteral("MovCliente"), {QStringLiteral("Tipo"), QStringLiteral("Modulo"), QStringLiteral("Afecta")},
               {tipo, modulo, afecta});
    }
    void MovFornece(const QString &tipo, const QString &modulo = QStringLiteral("FO"),
                    const QString &afecta = QStringLiteral("C+"))
    {
        Insere(destino, QStringLiteral("MovFornece"), {QStringLiteral("Tipo"), QStringLiteral("Modulo"), QStringLiteral("Afecta")},
               {tipo, modulo, afecta});
    }
    void MovBanco(const QString &tipo, const QString &afecta = QStringLiteral("D+"))
    {
        Insere(destino, QStringLiteral("MovBanco"), {QStringLiteral("Tipo"), QStringLiteral("Afecta")}, {tipo, afecta});
    }
    void MovCaixa(const QString &tipo, const QString &afecta = QStringLiteral("R+"))
    {
        Insere(destino, QStringLiteral("MovCaixa"), {QStringLiteral("Tipo"), QStringLiteral("Afecta")}, {tipo, afecta});
    }
    // The sign is stored exactly as given, so a test can plant a stale sign and see whether an
    // update recomputes it.
    void MovProduto(const QString &tipo, const QString &stk, int sinal, const QString &aplic = QStringLiteral("ST"),
                    const QString &cli = QStringLiteral("NA"), const QString &forn = QStringLiteral("NA"))
    {
        Insere(destino, QStringLiteral("MovProduto"),
               {QStringLiteral("Tipo"), QStringLiteral("Aplic"), QStringLiteral("AfectaCli"), QStringLiteral("AfectaFor"),
                QStringLiteral("AfectaStk"), QStringLiteral("Sinal")},
               {tipo, aplic, cli, forn, stk, sinal});
    }

    // Scans column 0 of the list. Returns -1 when the code is not listed, as for a type with no
    // movements.
    int Linha(const QString &codigo) const
    {
        for (int i = 0; i < janela.NumeroLinhasTiposMov(); ++i)
            if (janela.TextoTiposMov(i, 0) == codigo)
                return i;
        return -1;
    }

    // Shows the tab, clicks the type's row and leaves it selected.
    int Selecciona(const QString &codigo)
    {
        // Loading first rebuilds the list, so the index found next matches what the window shows.
        // A code that is not listed passes -1 on to MostraTipoMovimento.
        CarregaTiposMovimento();
        const int l = Linha(codigo);
        janela.linhaTiposMov = l;
        MostraTipoMovimento(l);
        return l;
    }

    QString Campo(const QString &tabela, const QString &coluna, const QString &condicao)
    {
        // The query is built by substituting the arguments into the text. Callers pass column
        // expressions joined with '||' to compare several fields in one string.
        return Valor(destino, QStringLiteral("select %1 from %2 where %3").arg(coluna, tabela, condicao)).toString();
    }

    // Every row of the six tables, to compare before and after.
    QStringList Fotografia()
    {
        QStringList r;
        // Rows are ordered by NumRegisto and prefixed with their table name. Two snapshots are
        // therefore equal only when every row of the six tables is unchanged.
        for (const char *t : {"TabTipoMov", "MovCliente", "MovFornece", "MovBanco", "MovCaixa", "MovProduto"}) {
            Registos rs;
            rs.Abre(destino, QStringLiteral("select * from %1 order by NumRegisto").arg(QLatin1String(t)));
            while (!rs.Fim()) {
                QStringList linha{QLatin1String(t)};
                for (int i = 0; i < rs.NumeroCampos(); ++i)
                    linha << rs.Valor(i).toString();
                r << linha.join(QLatin1Char('|'));
                rs.MoveSeguinte();
            }
        }
        return r;
    }
};

TEST_F(ClassificaTiposMovimento, ListaSoOsTiposComMovimentosEAsSuasContagens)
{
    Tipo(QStringLiteral("C01"), QStringLiteral("FC"), QStringLiteral("S+"), QStringLiteral("D+"), QStringLiteral("NA"),
         QStringLiteral("Factura (FT)"), 1);
    Tipo(QStringLiteral("B01"), QStringLiteral("BA"));
    Tipo(QStringLiteral("P01"), QStringLiteral("ST"), QStringLiteral("E+"));
    Tipo(QStringLiteral("X01"), QStringLiteral("CA")); // no movement
    MovCliente(QStringLiteral("C01"));
    MovCliente(QStringLiteral("C01"));
    MovFornece(QStringLiteral("C01"));
    MovBanco(QStringLiteral("C01"));
    MovCaixa(QStringLiteral("C01"));
    MovProduto(QStringLiteral("C01"), QStringLiteral("S+"), 1);
    MovBanco(QStringLiteral("B01"));
    MovProduto(QStringLiteral("P01"), QStringLiteral("E+"), 1);
    MovProduto(QStringLiteral("P01"), QStringLiteral("E+"), 1);

    CarregaTiposMovimento();

    // ordered by module, then code
    const std::vector<QStringList> esperado{
        {"B01", "Tipo", "BA", "0", "NA", "NA", "NA", "NA", "NA", "1", "0"},
        {"C01", "Factura (FT)", "FC", "1", "D+", "NA", "S+", "NA", "NA", "5", "1"},
        {"P01", "Tipo", "ST", "0", "NA", "NA", "E+", "NA", "NA", "0", "2"},
    };
    // Cells: code, description, module, VAT effect, then client, supplier, stock, bank and cash
    // effects. Next come the count of MovCliente, MovFornece, MovBanco and MovCaixa lines, then
    // the count of MovProduto lines. C01 has 2 + 1 + 1 + 1 = 5 account lines and 1 product line;
    // X01 has no movement and is not listed.
    EXPECT_EQ(janela.tiposMov, esperado);
    // maximo and valor both equal 4, the number of types in TabTipoMov, not the 3 rows listed.
    EXPECT_EQ(janela.maximo, 4);
    EXPECT_EQ(janela.valor, 4);
    EXPECT_TRUE(janela.mensagens.empty());
}

TEST_F(ClassificaTiposMovimento, TiposComplementaresCriadosUmaVez)
{
    Tipo(QStringLiteral("C05"), QStringLiteral("FC"), QStringLiteral("S+"), QStringLiteral("D+"), QStringLiteral("NA"),
         QStringLiteral("Factura (FT)"), 1);
    Tipo(QStringLiteral("F12"), QStringLiteral("FF"), QStringLiteral("E+"), QStringLiteral("NA"), QStringLiteral("C+"),
         QStringLiteral("Compra"), 1);
    // Z09 already exists, with Observa "Z9" and stock effect E-. Its S+ product line must leave it
    // unchanged.
    CriaTipoMovimento(destino, QStringLiteral("Z9"), QStringLiteral("Z09"), QStringLiteral("Já existia"),
                      QStringLiteral("ST"), QStringLiteral("E-"), QStringLiteral("NA"), QStringLiteral("NA"),
                      QStringLiteral("NA"), QStringLiteral("NA"), 0);
    destino.ConfirmaGrupo();
    // C09 is inserted bare. The Z07 line maps to C07, not C09, so no type is created for it.
    Insere(destino, QStringLiteral("TabTipoMov"), {QStringLiteral("Codigo"), QStringLiteral("Descricao")},
           {QStringLiteral("C09"), QStringLiteral("Cliente 9")});
    // two lines of Z05 with different client effects: the first creates it
    MovProduto(QStringLiteral("Z05"), QStringLiteral("S-"), -1, QStringLiteral("FC"), QStringLiteral("D+"));
    MovProduto(QStringLiteral("Z05"), QStringLiteral("S-"), -1, QStringLiteral("FC"), QStringLiteral("C+"));
    MovProduto(QStringLiteral("W12"), QStringLiteral("E+"), 1, QStringLiteral("FF"));
    MovProduto(QStringLiteral("Z07"), QStringLiteral("S-"), -1); // no client type C07
    MovProduto(QStringLiteral("Z09"), QStringLiteral("S+"), 1);

    CarregaTiposMovimento();

    auto tipo = [&](const QString &codigo) {
        return Campo(QStringLiteral("TabTipoMov"),
                     QStringLiteral("Observa || '|' || Descricao || '|' || Modulo || '|' || AfectaStk || '|' || "
                                    "AfectaCli || '|' || AfectaFor || '|' || AfectaBan || '|' || AfectaCaixa || '|' || AfectaIva"),
                     QStringLiteral("Codigo='%1'").arg(codigo));
    };
    // Z05 copies its description from C05 and records "C05" in Observa. It gets module ST, the
    // stock effect of its first line (S-), NA for every other effect and VAT 0. W12 is built from
    // F12 the same way.
    EXPECT_EQ(tipo(QStringLiteral("Z05")), "C05|Factura (FT)|ST|S-|NA|NA|NA|NA|0");
    EXPECT_EQ(tipo(QStringLiteral("W12")), "F12|Compra|ST|E+|NA|NA|NA|NA|0");
    EXPECT_EQ(tipo(QStringLiteral("Z09")), "Z9|Já existia|ST|E-|NA|NA|NA|NA|0");
    // No C07 exists, so Z07 gets no type. The table ends with six types: C05, F12, Z09, C09, Z05
    // and W12. That count is also the progress maximum.
    EXPECT_EQ(Conta(destino, QStringLiteral("TabTipoMov"), QStringLiteral("Codigo='Z07'")), 0);
    EXPECT_EQ(Conta(destino, QStringLiteral("TabTipoMov")), 6);
    EXPECT_EQ(janela.maximo, 6);
    EXPECT_NE(Linha(QStringLiteral("Z05")), -1);

    // A second load finds Z05 and W12 already present, writes nothing, and rebuilds the list from
    // scratch.
    const QStringList antes = Fotografia();
    CarregaTiposMovimento();
    EXPECT_EQ(Fotografia(), antes);
    EXPECT_EQ(janela.NumeroLinhasTiposMov(), 3); // Z05, W12, Z09: the list is rebuilt, not added to
}

TEST_F(ClassificaTiposMovimento, MostraTipoNaEtiquetaENosSeleccionadores)
{
    Tipo(QStringLiteral("F01"), QStringLiteral("FF"), QStringLiteral("E+"), QStringLiteral("NA"), QStringLiteral("C+"),
         QStringLiteral("Compra"), 1);
    MovFornece(QStringLiteral("F01"));

    Selecciona(QStringLiteral("F01"));

    // The label joins code and description with " - ". Each selector takes its value from the row,
    // with the VAT effect as "1".
    EXPECT_EQ(janela.tipoMovimento, "F01 - Compra");
    const std::map<Sel, QString> esperado{{Sel::Modulo, "FF"},    {Sel::AfectaIva, "1"},   {Sel::AfectaCli, "NA"},
                                          {Sel::AfectaFor, "C+"}, {Sel::AfectaStk, "E+"}, {Sel::AfectaBan, "NA"},
                                          {Sel::AfectaCaixa, "NA"}};
    EXPECT_EQ(janela.chaves, esperado);
}

// One module change: the type's old module, whether it has product lines, the module chosen, and
// the expected refusal text and icon.
struct CasoModulo {
    const char *nome;
    const char *antigo;
    bool comProdutos;
    const char *novo;
    const char *recusa; // "" when accepted
    JanelaConversor::Icone icone;
};

void PrintTo(const CasoModulo &c, std::ostream *os)
{
    *os << c.nome;
}

class MudancaModulo : public ClassificaTiposMovimento, public ::testing::WithParamInterface<CasoModulo> {};

TEST_P(MudancaModulo, AceiteOuRecusadaComASuaMensagem)
{
    const CasoModulo &c = GetParam();
    const QString antigo = QLatin1String(c.antigo);
    const QString novo = QLatin1String(c.novo);
    // Type T01 has client effect D+ and one MovCliente line in the old module. A product line is
    // added only when comProdutos is set.
    Tipo(QStringLiteral("T01"), antigo, QStringLiteral("NA"), QStringLiteral("D+"));
    MovCliente(QStringLiteral("T01"), antigo);
    if (c.comProdutos)
        MovProduto(QStringLiteral("T01"), QStringLiteral("NA"), 0, antigo);
    const int linha = Selecciona(QStringLiteral("T01"));
    ASSERT_NE(linha, -1);
    janela.DefineChave(Sel::Modulo, novo);
    const QStringList antes = Fotografia();

    ActualizaTipoMovimento();

    // Accepted: the new module reaches TabTipoMov, MovCliente and column 2 of the list row.
    // Refused: exactly one message appears, no table row changes, and the cell keeps the old
    // module.
    if (QLatin1String(c.recusa).isEmpty()) {
        EXPECT_TRUE(janela.mensagens.empty()) << janela.TextosMensagens().join(QLatin1Char('/')).toStdString();
        EXPECT_EQ(Campo(QStringLiteral("TabTipoMov"), QStringLiteral("Modulo"), QStringLiteral("Codigo='T01'")), novo);
        EXPECT_EQ(Campo(QStringLiteral("MovCliente"), QStringLiteral("Modulo"), QStringLiteral("Tipo='T01'")), novo);
        EXPECT_EQ(janela.TextoTiposMov(linha, 2), novo);
    } else {
        ASSERT_EQ(janela.mensagens.size(), 1u);
        EXPECT_EQ(janela.mensagens[0].texto, QString::fromUtf8(c.recusa));
        EXPECT_EQ(janela.mensagens[0].icone, c.icone);
        EXPECT_EQ(Fotografia(), antes);
        EXPECT_EQ(janela.TextoTiposMov(linha, 2), antigo);
    }
    EXPECT_EQ(janela.cursorEspera, 0);
}

constexpr auto Aviso = JanelaConversor::Icone::Exclamacao;
constexpr auto SemIcone = JanelaConversor::Icone::Nenhum;
constexpr const char *SemProdutos = "O Módulo não pode ser Fact. de Clientes ou Fact. de Fornecedores ou Stocks.\n"
                                    "Porque não tem movimentos no histórico de Produtos.";
constexpr const char *ComProdutos = "O Módulo tem que ser Fact. de Clientes ou Fact. de Fornecedores ou Stocks.\n"
                                    "Porque já tem movimentos no histórico de Produtos.";

// The cases allow CL and FC to switch with each other, and FO and FF likewise. An unlisted module
// may become BA. ST, BA and CA refuse any change, and the other pairs shown are refused with a
// warning icon. Separately, with product lines the module must be FC, FF or ST, and without them
// it must not be. That second refusal carries no icon, even when the module stays the same.
INSTANTIATE_TEST_SUITE_P(
    Casos, MudancaModulo,
    ::testing::Values(
        CasoModulo{"CLparaFC", "CL", true, "FC", "", SemIcone},
        CasoModulo{"CLparaFO", "CL", false, "FO", "Não pode Alterar o Módulo CL para FO", Aviso},
        CasoModulo{"FCparaCL", "FC", false, "CL", "", SemIcone},
        CasoModulo{"FCparaFF", "FC", true, "FF", "Não pode Alterar o Módulo FC para FF", Aviso},
        CasoModulo{"FOparaFF", "FO", true, "FF", "", SemIcone},
        CasoModulo{"FOparaCL", "FO", false, "CL", "Não pode Alterar o Módulo FO para CL", Aviso},
        CasoModulo{"FFparaFO", "FF", false, "FO", "", SemIcone},
        CasoModulo{"FFparaST", "FF", true, "ST", "Não pode Alterar o Módulo FF para ST", Aviso},
        CasoModulo{"STparaFF", "ST", true, "FF", "Não pode Alterar o Módulo ST para outro Módulo", Aviso},
        CasoModulo{"BAparaCA", "BA", false, "CA", "Não pode Alterar o Módulo BA", Aviso},
        CasoModulo{"CAparaBA", "CA", false, "BA", "Não pode Alterar o Módulo CA", Aviso},
        CasoModulo{"OutroParaBA", "XX", false, "BA", "", SemIcone},
        CasoModulo{"CLficaComProdutos", "CL", true, "CL", ComProdutos, SemIcone},
        CasoModulo{"CLparaFCsemProdutos", "CL", false, "FC", SemProdutos, SemIcone},
        CasoModulo{"FCficaSemProdutos", "FC", false, "FC", SemProdutos, SemIcone}),
    [](const ::testing::TestParamInfo<CasoModulo> &i) { return std::string(i.param.nome); });

TEST_F(ClassificaTiposMovimento, ActualizacaoChegaAoTipoEATodosOsSeusMovimentos)
{
    Tipo(QStringLiteral("C01"), QStringLiteral("FC"), QStringLiteral("S+"), QStringLiteral("D+"), QStringLiteral("NA"),
         QStringLiteral("Factura"), 1);
    Tipo(QStringLiteral("C02"), QStringLiteral("FC"), QStringLiteral("S+"), QStringLiteral("D+"));
    for (const QString &t : {QStringLiteral("C01"), QStringLiteral("C02")}) {
        MovCliente(t, QStringLiteral("FC"), QStringLiteral("D+"));
        MovFornece(t, QStringLiteral("FC"), QStringLiteral("NA"));
        MovBanco(t, QStringLiteral("NA"));
        MovCaixa(t, QStringLiteral("NA"));
        MovProduto(t, QStringLiteral("S+"), 1, QStringLiteral("FC"), QStringLiteral("D+"));
    }
    // Selecting C01 loads its values into the selectors. The six values set next replace every
    // setting except the module.
    const int linha = Selecciona(QStringLiteral("C01"));
    janela.DefineChave(Sel::AfectaIva, QStringLiteral("0"));
    janela.DefineChave(Sel::AfectaCli, QStringLiteral("C+"));
    janela.DefineChave(Sel::AfectaFor, QStringLiteral("D-"));
    janela.DefineChave(Sel::AfectaStk, QStringLiteral("S-"));
    janela.DefineChave(Sel::AfectaBan, QStringLiteral("C-"));
    janela.DefineChave(Sel::AfectaCaixa, QStringLiteral("P-"));

    ActualizaTipoMovimento();

    EXPECT_TRUE(janela.mensagens.empty());
    EXPECT_EQ(Campo(QStringLiteral("TabTipoMov"),
                    QStringLiteral("Modulo || AfectaIva || AfectaCli || AfectaFor || AfectaStk || AfectaBan || AfectaCaixa"),
                    QStringLiteral("Codigo='C01'")),
              "FC0C+D-S-C-P-");
    // Each movement table takes its own effect. MovCliente gets the client effect and MovFornece
    // the supplier effect. MovBanco and MovCaixa get the bank and cash effects. MovProduto gets
    // its three effects, with the sign recomputed from the new stock effect S- as -1.
    EXPECT_EQ(Campo(QStringLiteral("MovCliente"), QStringLiteral("Modulo || Afecta"), QStringLiteral("Tipo='C01'")), "FCC+");
    EXPECT_EQ(Campo(QStringLiteral("MovFornece"), QStringLiteral("Modulo || Afecta"), QStringLiteral("Tipo='C01'")), "FCD-");
    EXPECT_EQ(Campo(QStringLiteral("MovBanco"), QStringLiteral("Afecta"), QStringLiteral("Tipo='C01'")), "C-");
    EXPECT_EQ(Campo(QStringLiteral("MovCaixa"), QStringLiteral("Afecta"), QStringLiteral("Tipo='C01'")), "P-");
    EXPECT_EQ(Campo(QStringLiteral("MovProduto"), QStringLiteral("Aplic || AfectaCli || AfectaFor || AfectaStk || Sinal"),
                    QStringLiteral("Tipo='C01'")),
              "FCC+D-S--1");
    // the other type and its movements are untouched
    EXPECT_EQ(Campo(QStringLiteral("TabTipoMov"), QStringLiteral("AfectaCli || AfectaStk"), QStringLiteral("Codigo='C02'")), "D+S+");
    EXPECT_EQ(Campo(QStringLiteral("MovCliente"), QStringLiteral("Afecta"), QStringLiteral("Tipo='C02'")), "D+");
    EXPECT_EQ(Campo(QStringLiteral("MovBanco"), QStringLiteral("Afecta"), QStringLiteral("Tipo='C02'")), "NA");
    EXPECT_EQ(Campo(QStringLiteral("MovProduto"), QStringLiteral("AfectaStk || Sinal"), QStringLiteral("Tipo='C02'")), "S+1");
    // the list row shows the new values; description and counts stay
    EXPECT_EQ(janela.tiposMov.at(static_cast<std::size_t>(linha)),
              (QStringList{"C01", "Factura", "FC", "0", "C+", "D-", "S-", "C-", "P-", "4", "1"}));
    // The list row keeps its description and counts (4 account lines, 1 product line) while
    // showing the new effects.
    EXPECT_EQ(janela.tipoMovimento, "C01 - Factura");
    EXPECT_EQ(janela.cursorEspera, 0);
}

// The prefix of a line's type is compared as the target compares text: a
// line of type "z06" is a stock-only line of client type C06, as "Z06" is.
TEST_F(ClassificaTiposMovimento, PrefixoDoTipoComparadoSemOlharAMaiusculas)
{
    Tipo(QStringLiteral("C06"), QStringLiteral("FC"), QStringLiteral("S+"), QStringLiteral("D+"), QStringLiteral("NA"),
         QStringLiteral("Factura"), 1);
    Tipo(QStringLiteral("F07"), QStringLiteral("FF"), QStringLiteral("E+"), QStringLiteral("NA"), QStringLiteral("C+"),
         QStringLiteral("Compra"), 1);
    // Lowercase prefixes z and w must still map to client type C06 and supplier type F07.
    MovProduto(QStringLiteral("z06"), QStringLiteral("S-"), -1, QStringLiteral("FC"), QStringLiteral("D+"));
    MovProduto(QStringLiteral("w07"), QStringLiteral("E+"), 1, QStringLiteral("FF"));

    CarregaTiposMovimento();

    EXPECT_EQ(Campo(QStringLiteral("TabTipoMov"), QStringLiteral("Observa"), QStringLiteral("Codigo='Z06'")), "C06");
    EXPECT_EQ(Campo(QStringLiteral("TabTipoMov"), QStringLiteral("Observa"), QStringLiteral("Codigo='W07'")), "F07");
}

TEST_F(ClassificaTiposMovimento, MudancaDoEfeitoDeStockRecalculaOSinalDeTodasAsLinhas)
{
    Tipo(QStringLiteral("P01"), QStringLiteral("ST"), QStringLiteral("S+"));
    Tipo(QStringLiteral("P02"), QStringLiteral("ST"), QStringLiteral("E-"));
    MovProduto(QStringLiteral("P01"), QStringLiteral("S+"), 1);
    MovProduto(QStringLiteral("P01"), QStringLiteral("S+"), 1);
    // lines of other types whose sign is stale
    MovProduto(QStringLiteral("P02"), QStringLiteral("E-"), 7);
    MovProduto(QStringLiteral("P03"), QStringLiteral("NA"), 7);
    MovProduto(QStringLiteral("P04"), QStringLiteral("S+"), 7);
    Selecciona(QStringLiteral("P01"));
    janela.DefineChave(Sel::AfectaStk, QStringLiteral("E+"));

    ActualizaTipoMovimento();

    EXPECT_TRUE(janela.mensagens.empty());
    QStringList sinais;
    Registos r;
    r.Abre(destino, QStringLiteral("select Tipo, AfectaStk, Sinal from MovProduto order by NumRegisto"));
    for (; !r.Fim(); r.MoveSeguinte())
        sinais << r.Valor(0).toString() + QLatin1Char(' ') + r.Valor(1).toString() + QLatin1Char(' ') + r.Valor(2).toString();
    // Every line's sign follows its own stock effect, not only P01's. A '+' effect gives 1, a '-'
    // effect gives -1 and NA gives 0, so each stale 7 is rewritten.
    EXPECT_EQ(sinais, (QStringList{"P01 E+ 1", "P01 E+ 1", "P02 E- -1", "P03 NA 0", "P04 S+ 1"}));
}

TEST_F(ClassificaTiposMovimento, ModuloSemStockForcaNAnoEfeitoDeStock)
{
    // Module XX with stock effect E+ and one bank line, so switching to BA is accepted.
    Tipo(QStringLiteral("T01"), QStringLiteral("XX"), QStringLiteral("E+"));
    MovBanco(QStringLiteral("T01"));
    Selecciona(QStringLiteral("T01"));
    janela.DefineChave(Sel::Modulo, QStringLiteral("BA"));
    janela.DefineChave(Sel::AfectaStk, QStringLiteral("S+"));

    ActualizaTipoMovimento();

    EXPECT_TRUE(janela.mensagens.empty());
    // BA has no stock effect, so the chosen S+ becomes NA in the table, in the selector and in
    // column 6 of the list row.
    EXPECT_EQ(Campo(QStringLiteral("TabTipoMov"), QStringLiteral("Modulo || AfectaStk"), QStringLiteral("Codigo='T01'")), "BANA");
    EXPECT_EQ(janela.chaves.at(Sel::AfectaStk), "NA");
    EXPECT_EQ(janela.TextoTiposMov(Linha(QStringLiteral("T01")), 6), "NA");
}

TEST_F(ClassificaTiposMovimento, FalhaNumaInstrucaoDesfazAsSeisTabelas)
{
    Tipo(QStringLiteral("C01"), QStringLiteral("FC"), QStringLiteral("S+"), QStringLiteral("D+"));
    MovCliente(QStringLiteral("C01"), QStringLiteral("FC"));
    MovFornece(QStringLiteral("C01"), QStringLiteral("FC"));
    MovBanco(QStringLiteral("C01"));
    MovCaixa(QStringLiteral("C01"));
    MovProduto(QStringLiteral("C01"), QStringLiteral("S+"), 1, QStringLiteral("FC"));
    MovProduto(QStringLiteral("P09"), QStringLiteral("E+"), 0);
    // the last statements, the signs, fail after the six tables were written
    destino.Executa(QStringLiteral("create trigger FalhaSinal before update of Sinal on MovProduto "
                                   "begin select raise(abort, 'falha provocada'); end"));
    const int linha = Selecciona(QStringLiteral("C01"));
    janela.DefineChave(Sel::AfectaCli, QStringLiteral("C+"));
    janela.DefineChave(Sel::AfectaFor, QStringLiteral("C+"));
    janela.DefineChave(Sel::AfectaStk, QStringLiteral("S-"));
    janela.DefineChave(Sel::AfectaBan, QStringLiteral("C+"));
    janela.DefineChave(Sel::AfectaCaixa, QStringLiteral("P+"));
    const QStringList antes = Fotografia();
    const QStringList linhaAntes = janela.tiposMov.at(static_cast<std::size_t>(linha));

    ActualizaTipoMovimento();

    // The abort undoes every write of the update, so the snapshot and the list row match their
    // earlier state. The single error message contains a line break and the database's own text.
    ASSERT_EQ(janela.mensagens.size(), 1u);
    EXPECT_EQ(janela.mensagens[0].icone, JanelaConversor::Icone::Erro);
    EXPECT_TRUE(janela.mensagens[0].texto.contains(QStringLiteral("\n")));
    EXPECT_TRUE(janela.mensagens[0].texto.contains(QStringLiteral("falha provocada")))
        << janela.mensagens[0].texto.toStdString();
    EXPECT_EQ(Fotografia(), antes);
    EXPECT_EQ(janela.tiposMov.at(static_cast<std::size_t>(linha)), linhaAntes);
    EXPECT_EQ(janela.cursorEspera, 0);
}

TEST_F(ClassificaTiposMovimento, SemLinhaSeleccionadaDaErroENaoEscreve)
{
    Tipo(QStringLiteral("C01"), QStringLiteral("CL"), QStringLiteral("NA"), QStringLiteral("D+"));
    MovCliente(QStringLiteral("C01"));
    CarregaTiposMovimento();
    // With no row selected, the update stops with an error before writing anything.
    janela.linhaTiposMov = -1;
    janela.DefineChave(Sel::Modulo, QStringLiteral("CL"));
    janela.DefineChave(Sel::AfectaCli, QStringLiteral("C+"));
    const QStringList antes = Fotografia();

    ActualizaTipoMovimento();

    ASSERT_EQ(janela.mensagens.size(), 1u);
    EXPECT_EQ(janela.mensagens[0].texto, QStringLiteral("91\nNão seleccionou nenhum tipo de movimento na lista."));
    EXPECT_EQ(janela.mensagens[0].icone, JanelaConversor::Icone::Erro);
    EXPECT_EQ(Fotografia(), antes);
}

TEST_F(ClassificaTiposMovimento, ListaVaziaNaoFazNada)
{
    Tipo(QStringLiteral("C01"), QStringLiteral("CL"));
    CarregaTiposMovimento();
    ASSERT_EQ(janela.NumeroLinhasTiposMov(), 0);
    const QStringList antes = Fotografia();

    // With no listed type, showing row 0 leaves the placeholder label. The update then returns
    // with no message and no write.
    MostraTipoMovimento(0);
    ActualizaTipoMovimento();

    EXPECT_TRUE(janela.mensagens.empty());
    EXPECT_EQ(janela.tipoMovimento, "...............");
    EXPECT_EQ(Fotografia(), antes);
}

} // namespace

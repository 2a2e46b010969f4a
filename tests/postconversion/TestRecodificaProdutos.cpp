/*
 * Runs the two product-recoding commands: RecodificaProdutos26a29, which gives products whose code
 * starts 26 to 29 free numbers, and RetiraDigitosCodigoProduto, which strips a prefix from codes.
 * A recoded code must reach Produtos, MovProduto, HistoricoGuias and DatasPrecosProdutos alike.
 * Each change is logged in a ProdutosRecodificados table. Each command first asks for confirmation
 * and must refuse unsuitable settings. An error undoes the whole run, including the report table's
 * creation. The last test checks the SQL that creates that table for SQL Server and SQLite.
 */
#include "PosConversaoTeste.h"

#include "db/Dialecto.h"
#include "db/Registos.h"
#include "exactlyonce/DatasPrecosProdutos.h"
#include "postconversion/ComandosPosConversao.h"
#include "postconversion/RecodificaProdutos.h"

namespace {

class RecodificaProdutosTeste : public PosConversaoTeste {
protected:
    // Official control on and both cut prefixes equal: the settings under which recoding goes
    // ahead. DefinicoesQueRecusam shows each one refused.
    void SetUp() override
    {
        PosConversaoTeste::SetUp();
        Parametro(QStringLiteral("ControlOficial"), 1);
        Parametro(QStringLiteral("PrefixoPrecoCorte1"), QStringLiteral("3"));
        Parametro(QStringLiteral("PrefixoQuantCorte1"), QStringLiteral("3"));
    }
    // A product with one movement line and one delivery-note history row.
    void ProdutoComMovimentos(const QString &codigo, const QString &descricao = QString())
    {
        // CodigoproForneceExterno starts as "EXT" so the tests can see whether recoding rewrote
        // it.
        Produto(codigo, {{QStringLiteral("CodigoproForneceExterno"), QStringLiteral("EXT")},
                         {QStringLiteral("Descricao"), descricao.isEmpty() ? QStringLiteral("Produto ") + codigo : descricao}});
        Adiciona(QStringLiteral("MovProduto"), {{QStringLiteral("Codigo"), codigo}, {QStringLiteral("Tipo"), QStringLiteral("P01")}});
        Adiciona(QStringLiteral("HistoricoGuias"), {{QStringLiteral("Codigo"), codigo}, {QStringLiteral("Tipo"), QStringLiteral("GR+")}});
    }
    // Codes in insertion order, so a row's code can be compared position by position before and
    // after.
    QStringList Codigos(const QString &tabela)
    {
        QStringList r;
        Registos rs;
        rs.Abre(destino, QStringLiteral("select Codigo from %1 order by NumRegisto").arg(tabela));
        for (; !rs.Fim(); rs.MoveSeguinte())
            r << rs.Valor(0).toString();
        return r;
    }
    bool TemRelatorio() { return destino.ExisteTabela(QStringLiteral("ProdutosRecodificados")); }
    // Returns "old>new" per row, or nothing when the table does not exist. Each row must also
    // carry a DataSys.
    QStringList Relatorio()
    {
        QStringList r;
        if (!TemRelatorio())
            return r;
        Registos rs;
        rs.Abre(destino, QStringLiteral("select CodigoAntigo, CodigoNovo, Descricao, DataSys from ProdutosRecodificados "
                                        "order by NumRegisto"));
        for (; !rs.Fim(); rs.MoveSeguinte()) {
            r << rs.Valor(0).toString() + QStringLiteral(">") + rs.Valor(1).toString();
            EXPECT_FALSE(rs.Valor(3).isNull());
        }
        return r;
    }
};

TEST_F(RecodificaProdutosTeste, Recodifica26a29ComNumerosLivres)
{
    ProdutoComMovimentos(QStringLiteral("001"));
    ProdutoComMovimentos(QStringLiteral("26A"));
    ProdutoComMovimentos(QStringLiteral("27B"));
    ProdutoComMovimentos(QStringLiteral("2"));
    ProdutoComMovimentos(QStringLiteral("30C"));
    ProdutoComMovimentos(QStringLiteral("25D"));

    // 26A and 27B take 002 and 003, because 001 is taken. The code "2" does not hold back 002. 30C
    // and 25D, outside 26..29, keep their codes in every table.
    RecodificaProdutos26a29();

    const QStringList esperado = {QStringLiteral("001"), QStringLiteral("002"), QStringLiteral("003"),
                                  QStringLiteral("2"), QStringLiteral("30C"), QStringLiteral("25D")};
    EXPECT_EQ(Codigos(QStringLiteral("Produtos")), esperado);
    EXPECT_EQ(Codigos(QStringLiteral("MovProduto")), esperado);
    EXPECT_EQ(Codigos(QStringLiteral("HistoricoGuias")), esperado);
    // A recoded product's CodigoproForneceExterno takes its new code, while 001 keeps "EXT".
    EXPECT_EQ(Campo(QStringLiteral("Produtos"), QStringLiteral("CodigoproForneceExterno"), QStringLiteral("Codigo='002'")).toString(),
              QStringLiteral("002"));
    EXPECT_EQ(Campo(QStringLiteral("Produtos"), QStringLiteral("CodigoproForneceExterno"), QStringLiteral("Codigo='001'")).toString(),
              QStringLiteral("EXT"));
    EXPECT_EQ(Relatorio(), QStringList({QStringLiteral("26A>002"), QStringLiteral("27B>003")}));
    // A question comes first, then a note that the report table was made.
    ASSERT_EQ(janela.mensagens.size(), 2u);
    EXPECT_EQ(janela.mensagens[0].texto, QStringLiteral("Confirma o Processamento?"));
    EXPECT_TRUE(janela.mensagens[0].pergunta);
    EXPECT_EQ(janela.mensagens[1].texto,
              QStringLiteral("Foi criada a tabela [ProdutosRecodificados] para relatório dos produtos recodificados"));
    EXPECT_EQ(janela.mensagens[1].icone, JanelaConversor::Icone::Informacao);

    // A second run passes over the numbers already given and adds its rows after the first's.
    ProdutoComMovimentos(QStringLiteral("28Z"));
    RecodificaProdutos26a29();
    EXPECT_EQ(Relatorio(), QStringList({QStringLiteral("26A>002"), QStringLiteral("27B>003"), QStringLiteral("28Z>004")}));
}

// Each recoded product rewrites its code in the movement lines and in the
// delivery-note history: each through an index, not a read of the whole
// table per product. The history's index is the program's own, made by the
// first run and found by the next.
TEST_F(RecodificaProdutosTeste, CodigoReescritoPorIndice)
{
    ProdutoComMovimentos(QStringLiteral("26A"));
    RecodificaProdutos26a29();
    ProdutoComMovimentos(QStringLiteral("27B"));
    RecodificaProdutos26a29();
    EXPECT_EQ(Codigos(QStringLiteral("HistoricoGuias")), QStringList({QStringLiteral("001"), QStringLiteral("002")}));

    for (const char *tabela : {"MovProduto", "HistoricoGuias"}) {
        QStringList plano;
        Registos r;
        // SQLite's query plan puts its detail text in column 3. The two bound values only fill the
        // placeholders.
        r.Abre(destino, QStringLiteral("explain query plan Update %1 set Codigo=? where Codigo=?").arg(QLatin1String(tabela)),
               Registos::Modo::Leitura, {QStringLiteral("N"), QStringLiteral("A")});
        for (; !r.Fim(); r.MoveSeguinte())
            plano << r.Valor(3).toString();
        EXPECT_TRUE(plano.join(QLatin1Char(' ')).contains(QStringLiteral("USING INDEX"))) << tabela << ": " << plano.join(QLatin1Char('|')).toStdString();
    }
}

// The program's record of each product's prices goes with the product to its
// new code; rows no product held under that code go.
TEST_F(RecodificaProdutosTeste, PrecosRegistadosSeguemOCodigo)
{
    // Creates the DatasPrecosProdutos table before the rows below are added.
    PreparaDatasPrecosProdutos(destino);
    ProdutoComMovimentos(QStringLiteral("26A"));
    const auto registo = [&](const QString &codigo, const QString &data, const QString &seccao) {
        Adiciona(QStringLiteral("DatasPrecosProdutos"), {{QStringLiteral("Codigo"), codigo},
                                                         {QStringLiteral("Data"), data},
                                                         {QStringLiteral("Abertura"), 0},
                                                         {QStringLiteral("Seccao"), seccao}});
    };
    // The 001 row belongs to no product. After 26A becomes 001 it must be gone, and both 26A rows,
    // including the one with empty date and section, must carry 001.
    registo(QStringLiteral("001"), QStringLiteral("2014-03-01"), QStringLiteral("MOVCLIENTE"));
    registo(QStringLiteral("26A"), QStringLiteral(""), QStringLiteral(""));
    registo(QStringLiteral("26A"), QStringLiteral("2014-01-02"), QStringLiteral("MOVFORNECE"));
    destino.ConfirmaGrupo();

    RecodificaProdutos26a29();

    EXPECT_EQ(Codigos(QStringLiteral("Produtos")), QStringList(QStringLiteral("001")));
    EXPECT_EQ(Codigos(QStringLiteral("DatasPrecosProdutos")), QStringList({QStringLiteral("001"), QStringLiteral("001")}));
    EXPECT_EQ(Campo(QStringLiteral("DatasPrecosProdutos"), QStringLiteral("count(*)"), QStringLiteral("Seccao='MOVCLIENTE'"))
                  .toInt(),
              0);
}

struct CasoDefinicoes {
    const char *nome;
    QVariant controlo, preco, quantidade;
    bool semLinha;
    const char *mensagem;
};

TEST_F(RecodificaProdutosTeste, DefinicoesQueRecusam)
{
    // The first three cases take official control as off. The fourth refuses because the price cut
    // and the quantity cut differ.
    const CasoDefinicoes casos[] = {
        {"no official control", 0, QStringLiteral("3"), QStringLiteral("3"), false,
         "Esta empresa não está configurada para trabalhar com o controlo oficial (códigos de produtos)!"},
        {"official control Null", QVariant(), QStringLiteral("3"), QStringLiteral("3"), false,
         "Esta empresa não está configurada para trabalhar com o controlo oficial (códigos de produtos)!"},
        {"no settings row", 1, QStringLiteral("3"), QStringLiteral("3"), true,
         "Esta empresa não está configurada para trabalhar com o controlo oficial (códigos de produtos)!"},
        {"cut differently", 1, QStringLiteral("3"), QStringLiteral("4"), false,
         "O código do produto não está a ser cortado de forma identica nos 26/27/28/29!"},
    };
    ProdutoComMovimentos(QStringLiteral("26A"));
    for (const auto &c : casos) {
        // The settings row is rewritten for each case, and the semLinha case leaves the table
        // empty.
        destino.Executa(QStringLiteral("delete from ParamGeral"));
        if (!c.semLinha)
            destino.Executa(QStringLiteral("insert into ParamGeral (ControlOficial, PrefixoPrecoCorte1, PrefixoQuantCorte1) "
                                           "values (?, ?, ?)"),
                            {c.controlo, c.preco, c.quantidade});
        destino.ConfirmaGrupo();
        janela.mensagens.clear();
        RecodificaProdutos26a29();
        // The question is asked before the settings are checked, so the refusal is the second
        // message. No code changes and no report table is made.
        ASSERT_EQ(janela.mensagens.size(), 2u) << c.nome;
        EXPECT_EQ(janela.mensagens[1].texto, QString::fromUtf8(c.mensagem)) << c.nome;
        EXPECT_EQ(janela.mensagens[1].icone, JanelaConversor::Icone::Exclamacao) << c.nome;
        EXPECT_EQ(Codigos(QStringLiteral("Produtos")), QStringList(QStringLiteral("26A"))) << c.nome;
        EXPECT_FALSE(TemRelatorio()) << c.nome;
    }
}

TEST_F(RecodificaProdutosTeste, NaoAPerguntaNadaMuda)
{
    ProdutoComMovimentos(QStringLiteral("26A"));
    // Each command asks once. Answering no leaves only the two questions and no changes.
    janela.respostas = {false};
    RecodificaProdutos26a29();
    janela.respostas = {false};
    RetiraDigitosCodigoProduto();
    EXPECT_EQ(janela.mensagens.size(), 2u);
    EXPECT_EQ(Codigos(QStringLiteral("Produtos")), QStringList(QStringLiteral("26A")));
    EXPECT_FALSE(TemRelatorio());
}

TEST_F(RecodificaProdutosTeste, ErroNoUltimoProdutoDesfazTudo)
{
    ProdutoComMovimentos(QStringLiteral("26A"));
    // Too long for the report's description: the last product fails.
    ProdutoComMovimentos(QStringLiteral("27B"), QString(55, QLatin1Char('D')));

    RecodificaProdutos26a29();

    EXPECT_EQ(Codigos(QStringLiteral("Produtos")), QStringList({QStringLiteral("26A"), QStringLiteral("27B")}));
    EXPECT_EQ(Codigos(QStringLiteral("MovProduto")), QStringList({QStringLiteral("26A"), QStringLiteral("27B")}));
    EXPECT_EQ(Codigos(QStringLiteral("HistoricoGuias")), QStringList({QStringLiteral("26A"), QStringLiteral("27B")}));
    // 26A's recoding, done before 27B failed, is undone as well: every table keeps the old codes.
    EXPECT_FALSE(TemRelatorio()) << "the table's creation is undone too";
    ASSERT_EQ(janela.mensagens.size(), 2u);
    EXPECT_EQ(janela.mensagens[1].titulo, QStringLiteral("ERRO"));
    EXPECT_EQ(janela.mensagens[1].icone, JanelaConversor::Icone::Exclamacao);
}

// One prefix-removal run: the prefix typed, whether to pad with zeros, the pad width, the codes
// before and after, and the messages expected after the question.
struct CasoRetira {
    const char *nome;
    const char *digitos;
    int zerar;
    const char *zeros;
    QStringList antes, depois;
    QStringList mensagens;
};

TEST_F(RecodificaProdutosTeste, RetiraDigitos)
{
    const QString criada = QStringLiteral("Foi criada a tabela [ProdutosRecodificados] para relatório dos produtos alterados");
    const QString todos = QStringLiteral("Todos os produtos foram alterados com sucesso.");
    const QString nemTodos = QStringLiteral("Nem todos os produtos foram alterados com sucesso.");
    const QString nenhum = QStringLiteral("Não foi alterado qualquer produto!");
    const CasoRetira casos[] = {
        {"a code taken is left, another changes", "26", 0, "15", {"26A1", "A1", "26B"}, {"26A1", "A1", "B"}, {criada, nemTodos}},
        {"a code taken and no other", "26", 0, "15", {"26A1", "A1"}, {"26A1", "A1"}, {nenhum}},
        {"filled to 3, raised by a longer code", "26", 1, "3", {"26AB", "26ABCDE", "26X"}, {"0AB", "ABCDE", "0000X"},
         {criada, todos}},
        {"not filled when not asked", "26", 0, "5", {"26AB", "27AB"}, {"AB", "27AB"}, {criada, todos}},
        {"the prefix trimmed, in any case", " 2a ", 0, "15", {"2A9", "2B9"}, {"9", "2B9"}, {criada, todos}},
        {"a code that is the prefix alone is left", "26", 1, "3", {"26", "26C"}, {"26", "00C"}, {criada, nemTodos}},
    };
    for (const auto &c : casos) {
        destino.Executa(QStringLiteral("delete from Produtos"));
        destino.Executa(QStringLiteral("delete from MovProduto"));
        destino.Executa(QStringLiteral("delete from HistoricoGuias"));
        destino.ConfirmaGrupo();
        for (const QString &codigo : c.antes)
            ProdutoComMovimentos(codigo);
        janela.digitosRetirar = QString::fromLatin1(c.digitos);
        janela.zerarCodigoResultante = c.zerar;
        janela.numeroZeros = QString::fromLatin1(c.zeros);
        janela.mensagens.clear();

        RetiraDigitosCodigoProduto();

        EXPECT_EQ(Codigos(QStringLiteral("Produtos")), c.depois) << c.nome;
        EXPECT_EQ(Codigos(QStringLiteral("MovProduto")), c.depois) << c.nome;
        EXPECT_EQ(Codigos(QStringLiteral("HistoricoGuias")), c.depois) << c.nome;
        QStringList vistas = janela.TextosMensagens();
        vistas.removeFirst(); // the question
        EXPECT_EQ(vistas, c.mensagens) << c.nome;
        // The report table is not dropped between cases, so it exists even in the case whose
        // messages do not include its creation.
        EXPECT_TRUE(TemRelatorio()) << c.nome;
    }
}

TEST(ProdutosRecodificados, CriadaSemChaveNoDonoENoGrupoDeFicheiros)
{
    // The SQL Server text creates an identity NumRegisto with no key constraint, in schema [dbo]
    // on filegroup [PRIMARY]. Description is varchar(50), and codes are varchar(15).
    EXPECT_EQ(SqlCriaProdutosRecodificados(DialectoSqlServer()),
              QStringLiteral("CREATE TABLE [dbo].[ProdutosRecodificados] ([NumRegisto] numeric(18,0) IDENTITY(1,1) NOT NULL, "
                             "[CodigoAntigo] varchar(15) NULL, [CodigoNovo] varchar(15) NULL, [Descricao] varchar(50) NULL, "
                             "[DataSys] datetime NULL) ON [PRIMARY]"));
    // On SQLite the statement can run again when the table already exists.
    EXPECT_TRUE(SqlCriaProdutosRecodificados(DialectoSqlite()).startsWith(QStringLiteral("CREATE TABLE IF NOT EXISTS ")));
}

} // namespace

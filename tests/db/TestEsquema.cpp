/*
 * Tests the schema layer. A definition text has the table name on the first line, then indented
 * column lines and "index Name (cols)" lines; it is parsed, and bad index lines are rejected.
 * Index names must be unique across a whole folder of .tbl files. One definition is turned into
 * CREATE INDEX statements for each dialect. The shipped schema's MovProduto and HistoricoGuias
 * must match column by column. On a live target, DuplicaRegisto copies a MovProduto row into
 * HistoricoGuias, and the per-row look-ups are checked to seek an index. ExisteTabela is checked
 * on the embedded engine, through ODBC, and on a closed connection.
 */
#include "common/AcessoDados.h"
#include "common/Montante.h"
#include "db/Dialecto.h"
#include "db/ErroBD.h"
#include "db/Esquema.h"
#include "db/Ligacao.h"
#include "db/Registos.h"
#include "support/DialectoOdbcTeste.h"
#include "support/ServidorTeste.h"

#include <QDateTime>
#include <QTemporaryDir>

#include <memory>

namespace {

// Literals go through UTF-8 so that any non-ASCII names in them survive.
QString U(const char *texto) { return QString::fromUtf8(texto); }

struct CasoIndice {
    const char *nome;
    const char *texto;
    bool valido;
    const char *indices; // "Nome(A,B) Nome2(C)" as read
    // The number of columns expected; unused for invalid cases, which must throw.
    int colunas;
};

// Gives each index as Name(A,B), joined by spaces, e.g. "IX_T_A_B(A,B)"; a table with no index
// gives an empty string.
QString Descreve(const DefinicaoTabela &t)
{
    QStringList partes;
    for (const auto &i : t.indices)
        partes << i.nome + QLatin1Char('(') + i.colunas.join(QLatin1Char(',')) + QLatin1Char(')');
    return partes.join(QLatin1Char(' '));
}

TEST(Esquema, LinhasDeIndice)
{
    // The column named Index must be read as a column, not an index line. An index's column keeps
    // the case it was written in ("a"). Names that differ only in case count as repeated.
    const CasoIndice casos[] = {
        {"duas colunas", "T\n  A varchar(3)\n  B int\n  index IX_T_A_B (A, B)\n", true, "IX_T_A_B(A,B)", 2},
        {"antes das colunas", "T\n  index IX_T_A (A)\n  A varchar(3)\n", true, "IX_T_A(A)", 1},
        {"maiusculas e minusculas", "T\n  A int\n  INDEX IX_A (a)\n", true, "IX_A(a)", 1},
        {"coluna chamada Index", "T\n  Index varchar(10)\n", true, "", 1},
        {"coluna que a tabela nao tem", "T\n  A int\n  index IX_Z (Z)\n", false, "", 0},
        {"sem colunas", "T\n  A int\n  index IX_A ()\n", false, "", 0},
        {"coluna vazia", "T\n  A int\n  index IX_A (A,)\n", false, "", 0},
        {"nome repetido", "T\n  A int\n  index IX_A (A)\n  index ix_a (A)\n", false, "", 0},
        {"nome com aspas", "T\n  A int\n  index I\"X (A)\n", false, "", 0},
    };
    for (const auto &c : casos) {
        // A case meant to be invalid fails at the first EXPECT if it parses; a valid one fails in
        // the catch if it throws.
        try {
            const DefinicaoTabela t = LeDefinicaoTabela(U(c.texto));
            EXPECT_TRUE(c.valido) << c.nome;
            EXPECT_EQ(Descreve(t), U(c.indices)) << c.nome;
            EXPECT_EQ(static_cast<int>(t.colunas.size()), c.colunas) << c.nome;
        } catch (const ErroBD &e) {
            EXPECT_FALSE(c.valido) << c.nome << ": " << e.Descricao().toStdString();
        }
    }
}

// Each file alone is valid; only reading both together must throw, since the index name is unique
// per database rather than per table.
TEST(Esquema, IndiceRepetidoEntreTabelasERecusado)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    for (const char *t : {"A", "B"}) {
        QFile f(pasta.filePath(QString::fromLatin1(t) + QStringLiteral(".tbl")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The table name on the first line matches the file name.
        f.write(QByteArray(t) + "\n  Codigo varchar(3)\n  index IX_Codigo (Codigo)\n");
    }
    EXPECT_THROW(LeEsquema(pasta.path()), ErroBD);
}

TEST(Esquema, IndicesNosDoisMotores)
{
    const DefinicaoTabela t = LeDefinicaoTabela(QStringLiteral("MovCaixa\n  Tipo varchar(3)\n  Numero varchar(20)\n"
                                                               "  index IX_MovCaixa_Tipo_Numero (Tipo, Numero)\n"));
    // The SQL Server statement uses bracket quoting, the dbo schema and explicit index options.
    // The SQLite one uses double quotes; both list the columns ascending, in definition order.
    EXPECT_EQ(SqlCriaIndices(DialectoSqlServer(), t),
              QStringList(QStringLiteral(
                  "CREATE NONCLUSTERED INDEX [IX_MovCaixa_Tipo_Numero] ON [dbo].[MovCaixa]([Tipo] ASC,[Numero] ASC)"
                  "WITH (PAD_INDEX  = OFF, STATISTICS_NORECOMPUTE  = OFF, SORT_IN_TEMPDB = OFF, IGNORE_DUP_KEY = OFF, "
                  "DROP_EXISTING = OFF, ONLINE = OFF, ALLOW_ROW_LOCKS  = ON, ALLOW_PAGE_LOCKS  = ON) ON [PRIMARY]")));
    EXPECT_EQ(SqlCriaIndices(DialectoSqlite(), t),
              QStringList(QStringLiteral("CREATE INDEX \"IX_MovCaixa_Tipo_Numero\" ON \"MovCaixa\" (\"Tipo\" ASC,\"Numero\" ASC)")));
}

TEST(Esquema, HistoricoGuiasTemAsColunasDeMovProdutoPelaMesmaOrdem)
{
    // These point into esquema and stay valid only while it lives.
    const DefinicaoTabela *movProduto = nullptr, *historico = nullptr;
    const auto esquema = LeEsquema();
    for (const auto &t : esquema) {
        if (t.nome == QLatin1String("MovProduto"))
            movProduto = &t;
        if (t.nome == QLatin1String("HistoricoGuias"))
            historico = &t;
    }
    ASSERT_TRUE(movProduto && historico);
    // Compared position by position, so a column in a different order fails even with the same set
    // of columns.
    ASSERT_EQ(historico->colunas.size(), movProduto->colunas.size());
    for (std::size_t i = 0; i < movProduto->colunas.size(); ++i) {
        const auto &a = movProduto->colunas[i];
        const auto &b = historico->colunas[i];
        EXPECT_EQ(b.nome, a.nome) << i;
        EXPECT_EQ(b.tipo, a.tipo) << a.nome.toStdString();
        EXPECT_EQ(b.tamanho, a.tamanho) << a.nome.toStdString();
    }
}

class EsquemaDestino : public ServidorTeste {};

// A value of the column's kind, different for every column.
QVariant ValorDe(const DefinicaoColuna &c, int n)
{
    switch (c.tipo) {
    // The decimal of n, cut to the column's size from the right so it fits: n=123 in a varchar(2)
    // gives "23".
    case DefinicaoColuna::Tipo::Texto: return QString::number(n).right(c.tamanho);
    case DefinicaoColuna::Tipo::Money: return Montante::DeUnidades(n * 10001).ParaVariant();
    // The day is n%28+1, zero-padded, so every n gives a valid March date: n=30 gives "2014-03-03
    // 10:11:12".
    case DefinicaoColuna::Tipo::DataHora: return QStringLiteral("2014-03-%1 10:11:12").arg(n % 28 + 1, 2, 10, QLatin1Char('0'));
    default: return n;
    }
}

// A delivery-note line reaches its history copy whole.
TEST_F(EsquemaDestino, DuplicaRegistoCopiaTodaALinhaParaHistoricoGuias)
{
    DefinicaoTabela movProduto;
    for (const auto &t : LeEsquema())
        if (t.nome == QLatin1String("MovProduto"))
            movProduto = t;
    QStringList colunas;
    QVariantList valores;
    int n = 1;
    // Identity columns are left to the engine; n starts at 2 because it is incremented before use.
    for (const auto &c : movProduto.colunas) {
        if (c.tipo == DefinicaoColuna::Tipo::Identidade)
            continue;
        colunas << c.nome;
        valores << ValorDe(c, ++n);
    }
    Insere(destino, QStringLiteral("MovProduto"), colunas, valores);
    // The highest NumRegisto is taken as the row just inserted.
    const int32_t numero = Valor(destino, QStringLiteral("select max(NumRegisto) from MovProduto")).toInt();

    const int32_t copia = DuplicaRegisto(destino, QStringLiteral("MovProduto"), numero, QString(), QStringLiteral("HistoricoGuias"));
    // Committed before the reads, which open separate row sets on the same connection.
    destino.ConfirmaGrupo();
    ASSERT_GT(copia, 0);
    Registos origem, historico;
    origem.Abre(destino, QStringLiteral("select * from MovProduto where NumRegisto=") + QString::number(numero));
    historico.Abre(destino, QStringLiteral("select * from HistoricoGuias where NumRegisto=") + QString::number(copia));
    ASSERT_FALSE(historico.Fim());
    for (const QString &c : std::as_const(colunas)) {
        // Checked for null first, so two nulls cannot pass the string comparison below.
        EXPECT_FALSE(historico.Valor(c).isNull()) << c.toStdString();
        EXPECT_EQ(historico.Valor(c).toString(), origem.Valor(c).toString()) << c.toStdString();
    }
}

struct CasoConsulta {
    const char *sql;
    int parametros;
    const char *busca; // the columns the index is sought on, as the plan shows them
};

// The per-row look-ups of the posting engine and the movement history seek an
// index: the cost of a conversion grows with its size, not with its square.
// (An index on a column whose collation differs from the comparison's would
// show here as a scan.)
TEST_F(EsquemaDestino, ConsultasPorLinhaUsamUmIndice)
{
    // Each case gives the statement, its number of placeholders, and the seek terms the plan must
    // show. The seek may cover fewer terms than the WHERE: the MovFornece look-ups by NumeroFor
    // expect "(NumeroFor=?)" alone, the other terms being filtered after the seek.
    const CasoConsulta casos[] = {
        {"Select * from TabTipoMov where NumRegisto>0 and Observa=?", 1, "(Observa=?"},
        {"Select * from TabTipoMov where NumRegisto>0 and Codigo=?", 1, "(Codigo=?"},
        {"Update TabTipoMov set UltNumero=? where Codigo=? and UltNumero<?", 3, "(Codigo=?"},
        {"Select Codigo,ForneceExterno from Produtos where Codigo=?", 1, "(Codigo=?)"},
        {"Select Codigo,ForneceExterno,UltPrecoCompra,UltPrecoCusto,PrecoMedioCusto from Produtos where Codigo=?", 1,
         "(Codigo=?)"},
        {"Update Produtos set UltPrecoCompra=?,UltPrecoCusto=?,PrecoMedioCusto=? where Codigo=?", 4, "(Codigo=?)"},
        {"Select NumRegisto from MovCliente Where Tipo=? and Numero=? and Ano=?", 3, "(Tipo=? AND Numero=? AND Ano=?)"},
        {"Select NumRegisto from MovCliente Where Codigo=? and Tipo=? and Numero=? and Data=?", 4, "(Tipo=? AND Numero=?)"},
        {"Select Ano,Data from MovCliente Where Codigo=? and Tipo=? and Numero=?", 3, "(Tipo=? AND Numero=?)"},
        {"Select NumRegisto from MovFornece Where Tipo=? and Numero=? and Ano=?", 3, "(Tipo=? AND Numero=? AND Ano=?)"},
        {"Select Numero from MovFornece Where Codigo=? and Tipo=? and NumeroFor=? and Data=?", 4, "(NumeroFor=?)"},
        {"Select Ano,Data,Numero from MovFornece Where Codigo=? and Tipo=? and NumeroFor=?", 3, "(NumeroFor=?)"},
        {"Select NumRegisto from MovProduto Where Tipo=? and Numero=? and Ano=?", 3, "(Tipo=? AND Numero=? AND Ano=?)"},
        {"Select NumRegisto from MovProduto Where Codigo=?", 1, "(Codigo=?)"},
        {"Select NumRegisto from HistoricoGuias Where Tipo=? and Numero=? and Data=? and Codigo=? and Identifica=?", 5,
         "(Tipo=? AND Numero=? AND Data=?)"},
        {"Select Sum(Avalor) from Atribui where CliFor=? And Terceiro=?", 2, "(CliFor=? AND Terceiro=?)"},
        {"Select * from movcaixa where tipo=? and numero=? and ano=? and PagaComo=?", 4,
         "(Tipo=? AND Numero=? AND Ano=? AND PagaComo=?)"},
        {"Select * from ForMovEnc where NumEnc=?", 1, "(NumEnc=?)"},
        {"Select Max(NumOrdem) as Maior from ForLinEnc where NumEnc=?", 1, "(NumEnc=?)"},
        {"Select Codigo from Clientes where Codigo=?", 1, "(Codigo=?)"},
        {"Update Clientes set ClientePontos=1 where Codigo=?", 1, "(Codigo=?)"},
        {"Select NumCartao from PontosCartoes where Cliente=? and NumCartao=?", 2, "(Cliente=? AND NumCartao=?)"},
        {"Select * from ImpostosMovProduto where Processa='S' and tipo=? and Numero=? and Ano=? Order By CodigoImposto,NumRegisto",
         3, "(Tipo=? AND Numero=? AND Ano=?)"},
        {"select * from ImpostosMovTerceiro where  Tipo=? and Numero=? and Ano=? and CodigoImposto=? and CliFor=? and Terceiro=?", 6,
         "(Tipo=? AND Numero=? AND Ano=?)"},
    };
    for (const auto &c : casos) {
        QVariantList parametros;
        // One value per placeholder; the values only fill the placeholders for the plan query.
        for (int i = 0; i < c.parametros; ++i)
            parametros << QStringLiteral("X");
        Registos plano;
        plano.Abre(destino, QStringLiteral("explain query plan ") + U(c.sql), Registos::Modo::Leitura, parametros);
        QStringList detalhes;
        // Each plan row's detail column, joined with " | " below.
        for (; !plano.Fim(); plano.MoveSeguinte())
            detalhes << plano.Valor(QStringLiteral("detail")).toString();
        const QString texto = detalhes.join(QStringLiteral(" | "));
        // Only the first plan row must start with SEARCH; a SCAN there means no index was used, as
        // the note above the test says.
        EXPECT_TRUE(texto.startsWith(QStringLiteral("SEARCH ")) && texto.contains(U(c.busca)))
            << c.sql << "\n  " << texto.toStdString();
    }
}

struct CasoTabela {
    const char *nome;
    bool existe;
};

// Shared by the embedded and ODBC tests. A quote in the name and the empty name must give false,
// not an error.
const CasoTabela CasosTabela[] = {
    {"MovProduto", true},
    {"movproduto", true},  // names compare without regard to case, as on the server
    {"HISTORICOGUIAS", true},
    {"MovProdutos", false},
    {"Mov'Produto", false},
    {"", false},
};

TEST_F(EsquemaDestino, ExisteTabela)
{
    for (const auto &c : CasosTabela)
        EXPECT_EQ(destino.ExisteTabela(U(c.nome)), c.existe) << c.nome;
    destino.Executa(QStringLiteral("create table Nova (A int)"));
    // The table is not yet committed, yet the same connection must see it.
    EXPECT_TRUE(destino.ExisteTabela(QStringLiteral("Nova"))) << "a table created by the same connection, not yet committed";
}

// The SQL Server path asks the ODBC driver's catalogue; SQLite's ODBC driver answers here.
TEST(EsquemaOdbc, ExisteTabela)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    Ligacao ligacao;
    // The tables are created by hand here, so only the lookup's behaviour through the driver's
    // catalogue is compared.
    ligacao.AbreOdbc(QStringLiteral("DRIVER={SQLite3};Database=") + pasta.filePath(QStringLiteral("odbc.db")), QString(), 10,
                     std::make_unique<DialectoOdbcTeste>());
    ligacao.Executa(QStringLiteral("create table MovProduto (NumRegisto integer primary key, Tipo varchar(3))"));
    ligacao.Executa(QStringLiteral("create table HistoricoGuias (NumRegisto integer primary key, Tipo varchar(3))"));
    for (const auto &c : CasosTabela)
        EXPECT_EQ(ligacao.ExisteTabela(U(c.nome)), c.existe) << c.nome;
}

TEST(EsquemaFechado, ExisteTabelaNumaLigacaoFechadaEErro)
{
    Ligacao ligacao;
    // On a closed connection the lookup throws, so a false from it always means a table that was
    // really looked for.
    EXPECT_THROW(ligacao.ExisteTabela(QStringLiteral("MovProduto")), ErroBD);
}

} // namespace

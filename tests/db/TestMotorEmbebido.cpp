#include "common/Janela.h"
#include "db/Dialecto.h"
#include "db/ErroBD.h"
#include "db/Esquema.h"
#include "db/JournalUnidades.h"
#include "db/Ligacao.h"
#include "db/Registos.h"
#include "support/FalhaConfirmacao.h"
#include "support/ServidorTeste.h"

#include <QDir>
#include <QFile>

#include <functional>

namespace {

class MotorEmbebido : public ServidorTeste {
protected:
    void SetUp() override
    {
        ServidorTeste::SetUp();
        CriaStaging();
        CriaTabelaStaging(QStringLiteral("ZDCL01\n  NumRegisto identity\n  CONVERTIDO varchar(1)\n  Codi varchar(10)\n  Nome varchar(40)\n  Saldo money\n"));
    }
    void InsereCliente(const QString &codi, const QString &nome)
    {
        Insere(staging, QStringLiteral("ZDCL01"), {QStringLiteral("Codi"), QStringLiteral("Nome")}, {codi, nome});
    }
};

struct CasoColacao {
    const char *sql;
    int esperado;
};

// The rules of SQL Server's usual collation that the statements rely on.
TEST_F(MotorEmbebido, ComparaTextoComoOServidor)
{
    InsereCliente(QStringLiteral("abc  "), QStringLiteral("Conceição"));
    InsereCliente(QStringLiteral("ABC"), QStringLiteral("CONCEIÇÃO"));
    InsereCliente(QStringLiteral("   "), QStringLiteral("Conceicao"));
    const CasoColacao casos[] = {
        {"select count(*) from ZDCL01 where Codi = 'ABC'", 2},              // case and trailing blanks ignored
        {"select count(*) from ZDCL01 where Nome = 'CONCEIÇÃO'", 2},        // case folded beyond ASCII
        {"select count(*) from ZDCL01 where Nome = 'CONCEICAO'", 1},        // accents count
        {"select count(distinct Codi) from ZDCL01", 2},                     // Distinct merges case variants
        {"select count(*) from ZDCL01 where Codi<>''", 2},                  // a blank-only code is empty
        {"select count(*) from ZDCL01 where upper(Nome) = 'CONCEIÇÃO'", 2}, // Upper beyond ASCII
        {"select count(*) from ZDCL01 where Nome > 'Conceição'", 0},        // one order: equal values never sort apart
    };
    for (const auto &c : casos)
        EXPECT_EQ(Valor(staging, QString::fromUtf8(c.sql)).toInt(), c.esperado) << c.sql;
}

TEST_F(MotorEmbebido, DialectoDaOQueOSqliteNaoTem)
{
    const Dialecto &d = staging.dialecto();
    // On SQLite 'C' + '05' is the number 5, silently.
    EXPECT_EQ(Valor(staging, QStringLiteral("select ") + d.Concatena(QStringLiteral("'C'"), QStringLiteral("'05'"))).toString(),
              QStringLiteral("C05"));
    EXPECT_EQ(Valor(staging, QStringLiteral("select ") + d.Right(QStringLiteral("'12345'"), 2)).toString(), QStringLiteral("45"));
    EXPECT_EQ(Valor(staging, QStringLiteral("select ") + d.IsNull(QStringLiteral("NULL"), QStringLiteral("7"))).toInt(), 7);
    EXPECT_EQ(Valor(staging, QStringLiteral("select Len('ab  ')")).toInt(), 2);
    EXPECT_EQ(Valor(staging, QStringLiteral("select Year('2014-03-05')")).toInt(), 2014);
    // GetDate() is local time, in the form a datetime column holds
    const QString agora = Valor(staging, QStringLiteral("select GetDate()")).toString();
    EXPECT_EQ(agora.left(13), QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH")));
    // a delimited name cannot break out of its quotes
    EXPECT_EQ(DialectoSqlite().Identificador(QStringLiteral("a\"b")), QStringLiteral("\"a\"\"b\""));
    EXPECT_EQ(DialectoSqlServer().Identificador(QStringLiteral("a]b")), QStringLiteral("[a]]b]"));
    EXPECT_THROW(d.Identificador(QStringLiteral("a\nb")), ErroBD);
}

// A function's result compared with text keeps the server's rules once the
// dialect gives it the collation; without it SQLite compares bytes.
TEST_F(MotorEmbebido, ResultadoDeFuncaoComparadoComoOServidor)
{
    const Dialecto &d = staging.dialecto();
    struct Caso {
        const char *expressao, *texto;
        int esperado;
    };
    const Caso casos[] = {
        {"substring('zeta',1,1)", "Z", 1},   // case ignored
        {"substring('ab  ',1,4)", "AB", 1},  // trailing blanks ignored
        {"substring('á',1,1)", "a", 0},      // accents count
        {"'C' || 'x'", "CX", 1},            // the whole concatenation, not its last part
    };
    for (const Caso &c : casos) {
        const QString sql = QStringLiteral("select ") + d.ComColacao(QString::fromUtf8(c.expressao)) + QLatin1Char('=')
                            + Dialecto::Literal(QString::fromUtf8(c.texto));
        EXPECT_EQ(Valor(staging, sql).toInt(), c.esperado) << sql.toStdString();
    }
    EXPECT_EQ(DialectoSqlServer().ComColacao(QStringLiteral("Right(x,1)")), QStringLiteral("Right(x,1)"));
}

TEST_F(MotorEmbebido, TextoLongoDemaisERecusado)
{
    EXPECT_THROW(Insere(staging, QStringLiteral("ZDCL01"), {QStringLiteral("CONVERTIDO")}, {QStringLiteral("NN")}), ErroBD);
    // trailing blanks past the length are cut by SQL Server, not refused
    EXPECT_NO_THROW(Insere(staging, QStringLiteral("ZDCL01"), {QStringLiteral("CONVERTIDO")}, {QStringLiteral("N  ")}));
}

TEST_F(MotorEmbebido, LeituraEUmInstantaneo)
{
    InsereCliente(QStringLiteral("1"), QStringLiteral("Um"));
    InsereCliente(QStringLiteral("2"), QStringLiteral("Dois"));
    Registos r;
    r.Abre(staging, QStringLiteral("select * from ZDCL01 order by NumRegisto"));
    QStringList vistos;
    while (!r.Fim()) {
        vistos << r.Valor(QStringLiteral("codi")).toString();
        // what the loop writes never reaches the rows it reads
        staging.Executa(QStringLiteral("insert into ZDCL01 (Codi, Nome) values (?, ?)"),
                        {QStringLiteral("N") + r.Valor(QStringLiteral("Codi")).toString(), QStringLiteral("Novo")});
        staging.Executa(QStringLiteral("update ZDCL01 set Nome = 'Mudado'"));
        // while a look-up inside the loop sees them
        EXPECT_EQ(Valor(staging, QStringLiteral("select count(*) from ZDCL01 where Nome = 'Novo'")).toInt(), 0);
        EXPECT_GE(Valor(staging, QStringLiteral("select count(*) from ZDCL01 where Nome = 'Mudado'")).toInt(), 2);
        r.MoveSeguinte();
    }
    EXPECT_EQ(vistos, (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_EQ(Conta(staging, QStringLiteral("ZDCL01")), 4);
}

TEST_F(MotorEmbebido, NuloDistintoDeZeroEVazio)
{
    Insere(staging, QStringLiteral("ZDCL01"), {QStringLiteral("Codi"), QStringLiteral("Nome"), QStringLiteral("Saldo")},
           {QStringLiteral(""), QVariant(), 0});
    Registos r;
    r.Abre(staging, QStringLiteral("ZDCL01"));
    ASSERT_FALSE(r.Fim());
    EXPECT_FALSE(r.Valor(QStringLiteral("Codi")).isNull());
    EXPECT_EQ(r.Valor(QStringLiteral("Codi")).toString(), QString());
    EXPECT_TRUE(r.Valor(QStringLiteral("Nome")).isNull());
    EXPECT_TRUE(r.Valor(QStringLiteral("CONVERTIDO")).isNull());
    EXPECT_FALSE(r.Valor(QStringLiteral("Saldo")).isNull());
    EXPECT_THROW(r.Valor(QStringLiteral("NaoExiste")), ErroBD);
}

TEST_F(MotorEmbebido, RegistosParaActualizacaoEscrevemPelaChave)
{
    InsereCliente(QStringLiteral("1"), QStringLiteral("Um"));
    InsereCliente(QStringLiteral("1"), QStringLiteral("Outro um"));
    Registos r;
    r.Abre(staging, QStringLiteral("Select * from ZdCl01 where Nome = ?"), Registos::Modo::Actualizacao, {QStringLiteral("Um")});
    ASSERT_FALSE(r.Fim());
    r.DefineValor(QStringLiteral("CONVERTIDO"), QStringLiteral("S"));
    r.Actualiza();
    EXPECT_EQ(Conta(staging, QStringLiteral("ZDCL01"), QStringLiteral("CONVERTIDO = 'S'")), 1);

    r.AdicionaNovo();
    r.DefineValor(QStringLiteral("Codi"), QStringLiteral("O'Neil"));
    r.Actualiza();
    // the identity given by the database is seen on the new row
    EXPECT_EQ(r.Valor(QStringLiteral("NumRegisto")).toInt(), 3);
    r.Elimina();
    EXPECT_EQ(Conta(staging, QStringLiteral("ZDCL01")), 2);
}

// An update whose row is gone (deleted, or its key changed, since it was
// read) is an error, not a write that silently reaches nothing.
TEST_F(MotorEmbebido, ActualizacaoSemLinhaDaErro)
{
    InsereCliente(QStringLiteral("1"), QStringLiteral("Um"));
    InsereCliente(QStringLiteral("2"), QStringLiteral("Dois"));
    Registos r;
    r.Abre(staging, QStringLiteral("Select * from ZdCl01 order by NumRegisto"), Registos::Modo::Actualizacao);
    staging.Executa(QStringLiteral("delete from ZDCL01 where Codi = '1'"));
    r.DefineValor(QStringLiteral("Nome"), QStringLiteral("Mudado"));
    try {
        r.Actualiza();
        ADD_FAILURE() << "sem erro";
    } catch (const ErroBD &e) {
        EXPECT_TRUE(e.Descricao().startsWith(QStringLiteral("Não foi possível localizar a linha para a actualizar"))) << e.what();
    }
    r.MoveSeguinte();
    r.DefineValor(QStringLiteral("Nome"), QStringLiteral("Mudado"));
    EXPECT_NO_THROW(r.Actualiza());
    EXPECT_EQ(Conta(staging, QStringLiteral("ZDCL01"), QStringLiteral("Nome = 'Mudado'")), 1);
}

TEST_F(MotorEmbebido, BasesDeDados)
{
    Ligacao l;
    // a missing database fails to open, as on the server
    EXPECT_THROW(l.Abre(Servidor(), QStringLiteral("NaoExiste"), QStringLiteral("sa"), QString(), 30, 15), ErroBD);
    EXPECT_FALSE(l.EstaAberta());
    // names that could reach outside the folder are refused
    for (const char *nome : {"../fora", "a/b", "a\\b", "..", "", "a\tb"})
        EXPECT_THROW(l.Abre(Servidor(), QString::fromUtf8(nome), QStringLiteral("sa"), QString(), 30, 15), ErroBD) << nome;
    Ligacao master;
    master.Abre(Servidor(), QStringLiteral("master"), QStringLiteral("sa"), QString(), 30, 15);
    EXPECT_THROW(master.CriaBaseDados(QStringLiteral("../fora")), ErroBD);
    EXPECT_FALSE(QFile::exists(QDir(pasta.path()).absoluteFilePath(QStringLiteral("../fora.db"))));
    master.CriaBaseDados(QStringLiteral("Nova"));
    EXPECT_TRUE(master.ExisteBaseDados(QStringLiteral("Nova")));
    EXPECT_NO_THROW(l.Abre(Servidor(), QStringLiteral("Nova"), QStringLiteral("sa"), QString(), 30, 15));
    l.Fecha();
    master.EliminaBaseDados(QStringLiteral("Nova"));
    EXPECT_FALSE(master.ExisteBaseDados(QStringLiteral("Nova")));
    // a folder that does not exist
    EXPECT_THROW(l.Abre(QStringLiteral("sqlite:/nao/existe"), QStringLiteral("MASTER"), QStringLiteral("sa"), QString(), 30, 15), ErroBD);
}

TEST_F(MotorEmbebido, EscritasAgrupadasFicamAoFechar)
{
    for (int i = 0; i < 10; ++i)
        staging.Executa(QStringLiteral("insert into ZDCL01 (Codi) values (?)"), {QString::number(i)});
    // a failing row leaves every row before it written
    EXPECT_THROW(staging.Executa(QStringLiteral("insert into ZDCL01 (CONVERTIDO) values ('NN')")), ErroBD);
    staging.Fecha();
    Ligacao outra;
    outra.Abre(Servidor(), NomeStaging(), QStringLiteral("sa"), QString(), 30, 15);
    EXPECT_EQ(Conta(outra, QStringLiteral("ZDCL01")), 10);
}

// A grouped write whose commit is refused reaches the caller as an error on
// every way the group is committed; what is written after it is kept.
TEST_F(MotorEmbebido, ConfirmacaoRecusadaChegaAQuemEscreve)
{
    CriaTabelaStaging(QStringLiteral("ZDFR01\n  NumRegisto identity\n  Codi varchar(20)\n"));
    struct Caso {
        const char *nome;
        std::function<void(Ligacao &)> confirma;
    };
    const Caso casos[] = {
        {"ConfirmaGrupo", [](Ligacao &l) { l.ConfirmaGrupo(); }},
        // A read leaves the group open (it sees the group's own row); the close commits it.
        {"leitura e Fecha",
         [](Ligacao &l) {
             EXPECT_EQ(Valor(l, QStringLiteral("select count(*) from ZDCL01")).toInt(), 1);
             l.Fecha();
         }},
        {"mensagem", [](Ligacao &) { frmConversor().Mensagem(QStringLiteral("Feito")); }},
        {"Fecha", [](Ligacao &l) { l.Fecha(); }},
    };
    FalhaConfirmacao falha({QStringLiteral("ZDCL01")});
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        janela.mensagens.clear();
        Ligacao l;
        l.Abre(Servidor(), NomeStaging(), QStringLiteral("sa"), QString(), 30, 15);
        l.Executa(QStringLiteral("insert into ZDCL01 (Codi) values ('perdido')"));
        EXPECT_THROW(c.confirma(l), ErroBD);
        // the message speaks of what is not on disk: it is not shown
        EXPECT_TRUE(janela.mensagens.empty());
        if (l.EstaAberta()) {
            l.Executa(QStringLiteral("insert into ZDFR01 (Codi) values (?)"), {QString::fromLatin1(c.nome)});
            EXPECT_NO_THROW(l.Fecha());
        }
        EXPECT_FALSE(l.EstaAberta());
    }
    EXPECT_EQ(falha.Recusas(), static_cast<int>(std::size(casos)));
    Ligacao outra;
    outra.Abre(Servidor(), NomeStaging(), QStringLiteral("sa"), QString(), 30, 15);
    EXPECT_EQ(Conta(outra, QStringLiteral("ZDCL01")), 0);
    EXPECT_EQ(Conta(outra, QStringLiteral("ZDFR01")), 2);
}

// A unit's commit refused: the caller gets that error, and rolling the unit
// back afterwards (as every unit's error path does) neither fails nor hides it,
// whether the engine left the transaction open or already rolled it back.
// Units of writes share a group that commits later; a message shown inside a
// unit (a question in the middle of a document) commits nothing of it: the
// group commits when the unit ends, confirmed or rolled back, and a unit
// rolled back leaves nothing.
TEST_F(MotorEmbebido, UnidadesNoGrupoDeEscritas)
{
    CriaTabelaStaging(QStringLiteral("ZDFR01\n  NumRegisto identity\n  Codi varchar(20)\n"));
    Ligacao l;
    l.Abre(Servidor(), NomeStaging(), QStringLiteral("sa"), QString(), 30, 15);
    Ligacao outra;
    outra.Abre(Servidor(), NomeStaging(), QStringLiteral("sa"), QString(), 30, 15);
    const QString insere = QStringLiteral("insert into ZDFR01 (Codi) values (?)");
    auto vistas = [&outra] { return Conta(outra, QStringLiteral("ZDFR01")); };

    l.IniciaUnidade();
    l.Executa(insere, {QStringLiteral("A")});
    l.ConfirmaUnidade();
    EXPECT_EQ(vistas(), 0); // the group is still open

    l.IniciaUnidade();
    l.Executa(insere, {QStringLiteral("B")});
    frmConversor().Mensagem(QStringLiteral("Pergunta a meio"));
    EXPECT_EQ(vistas(), 0); // not with B half written
    l.AnulaUnidade();
    EXPECT_EQ(vistas(), 1); // A, asked for by the message, once the unit ended
    EXPECT_EQ(Valor(outra, QStringLiteral("select Codi from ZDFR01")).toString(), QStringLiteral("A"));

    l.IniciaUnidade();
    l.Executa(insere, {QStringLiteral("C")});
    l.ConfirmaUnidade();
    l.Fecha();
    EXPECT_EQ(vistas(), 2);
}

// A unit that changes far more pages than its journal holds in memory (a
// document of thousands of lines) goes on in a file, and is still all or
// nothing inside its group.
TEST_F(MotorEmbebido, UnidadeMaiorQueOJournalEmMemoria)
{
    CriaTabelaStaging(QStringLiteral("ZDFR01\n  NumRegisto identity\n  Codi varchar(20)\n  Nome varchar(600)\n"));
    constexpr int linhas = 3000;
    staging.IniciaTransaccao();
    for (int i = 0; i < linhas; ++i)
        staging.Executa(QStringLiteral("insert into ZDFR01 (Codi, Nome) values (?, ?)"),
                        {QString::number(i), QString(500, QLatin1Char('a'))});
    staging.ConfirmaTransaccao();

    Ligacao l;
    l.Abre(Servidor(), NomeStaging(), QStringLiteral("sa"), QString(), 30, 15);
    const QString muda = QStringLiteral("update ZDFR01 set Nome = ? where NumRegisto = ?");
    auto mudaTodas = [&](const QString &nome) {
        l.IniciaUnidade();
        for (int i = 1; i <= linhas; ++i)
            l.Executa(muda, {nome, i});
    };
    mudaTodas(QString(500, QLatin1Char('b')));
    l.ConfirmaUnidade();
    mudaTodas(QString(500, QLatin1Char('c')));
    l.AnulaUnidade();
    l.ConfirmaGrupo();
    EXPECT_EQ(Conta(staging, QStringLiteral("ZDFR01"), QStringLiteral("Nome = '") + QString(500, QLatin1Char('b')) + "'"),
              linhas);
}

// Past its limit in memory a unit's journal goes to a file, and the next
// unit of the same group, small, to memory again; each unit rolls back whole
// from where its journal is.
TEST_F(MotorEmbebido, JournalDaUnidadeEntreMemoriaEFicheiro)
{
    CriaTabelaStaging(QStringLiteral("ZDFR01\n  NumRegisto identity\n  Codi varchar(20)\n  Nome varchar(600)\n"));
    constexpr int linhas = 3000, poucas = 100;
    staging.IniciaTransaccao();
    for (int i = 0; i < linhas; ++i)
        staging.Executa(QStringLiteral("insert into ZDFR01 (Codi, Nome) values (?, ?)"),
                        {QString::number(i), QString(500, QLatin1Char('a'))});
    staging.ConfirmaTransaccao();

    // One group for every unit below, whatever the time they take.
    const Ligacao::LimitesGrupo grupos = Ligacao::DefineLimitesGrupo({1000 * 1000, 1000, 1000 * 1000 * 1000});
    const long long emMemoria = DefineJournalUnidadesEmMemoria(512 * 1024);
    const int ficheirosAntes = JournalUnidadesEmFicheiro();
    Ligacao l;
    l.Abre(Servidor(), NomeStaging(), QStringLiteral("sa"), QString(), 30, 15);
    const QString muda = QStringLiteral("update ZDFR01 set Nome = ? where NumRegisto = ?");
    auto unidade = [&](QChar letra, int ate) {
        l.IniciaUnidade();
        for (int i = 1; i <= ate; ++i)
            l.Executa(muda, {QString(500, letra), i});
    };
    unidade(QLatin1Char('b'), linhas); // to a file
    l.ConfirmaUnidade();
    unidade(QLatin1Char('x'), poucas); // in memory
    l.AnulaUnidade();
    unidade(QLatin1Char('c'), linhas); // to a file again
    l.AnulaUnidade();
    unidade(QLatin1Char('d'), poucas);
    l.ConfirmaUnidade();
    l.ConfirmaGrupo();
    const int ficheiros = JournalUnidadesEmFicheiro() - ficheirosAntes;
    DefineJournalUnidadesEmMemoria(emMemoria);
    Ligacao::DefineLimitesGrupo(grupos);

    EXPECT_EQ(ficheiros, 2);
    auto comNome = [&](QChar letra) {
        return Conta(staging, QStringLiteral("ZDFR01"), QStringLiteral("Nome = '") + QString(500, letra) + "'");
    };
    EXPECT_EQ(comNome(QLatin1Char('b')), linhas - poucas);
    EXPECT_EQ(comNome(QLatin1Char('d')), poucas);
}

TEST_F(MotorEmbebido, ConfirmacaoDeTransaccaoRecusada)
{
    staging.Executa(QStringLiteral("create table Pai (Id integer primary key, Nome text)"));
    staging.Executa(QStringLiteral("create table Filho (Pai integer references Pai(Id) deferrable initially deferred)"));
    staging.Fecha();
    struct Caso {
        const char *nome;
        const char *insercao;
    };
    const Caso casos[] = {{"constraint checked at commit", "insert into Filho (Pai) values (7)"},
                          {"commit rolled back by the engine", "insert into ZDCL01 (Codi) values ('7')"}};
    FalhaConfirmacao falha({QStringLiteral("ZDCL01")});
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        Ligacao l;
        l.Abre(Servidor(), NomeStaging(), QStringLiteral("sa"), QString(), 30, 15);
        l.Executa(QStringLiteral("PRAGMA foreign_keys=ON"));
        l.IniciaTransaccao();
        l.Executa(QString::fromLatin1(c.insercao));
        EXPECT_THROW(l.ConfirmaTransaccao(), ErroBD);
        EXPECT_NO_THROW(l.AnulaTransaccao());
        EXPECT_FALSE(l.EmTransaccao());
        l.Executa(QStringLiteral("insert into Pai (Nome) values (?)"), {QString::fromLatin1(c.nome)});
        EXPECT_NO_THROW(l.Fecha());
    }
    Ligacao outra;
    outra.Abre(Servidor(), NomeStaging(), QStringLiteral("sa"), QString(), 30, 15);
    EXPECT_EQ(Conta(outra, QStringLiteral("Pai")), 2);
    EXPECT_EQ(Conta(outra, QStringLiteral("Filho")) + Conta(outra, QStringLiteral("ZDCL01")), 0);
}

// A commit refused by a constraint checked at commit leaves SQLite's
// transaction open: the writes after it must not join a batch already lost.
TEST_F(MotorEmbebido, ConfirmacaoRecusadaNaoDeixaOGrupoAberto)
{
    staging.Executa(QStringLiteral("PRAGMA foreign_keys=ON"));
    staging.Executa(QStringLiteral("create table Pai (Id integer primary key)"));
    staging.Executa(QStringLiteral("create table Filho (Pai integer references Pai(Id) deferrable initially deferred)"));
    staging.Executa(QStringLiteral("insert into Filho (Pai) values (7)"));
    EXPECT_THROW(staging.ConfirmaGrupo(), ErroBD);
    staging.Executa(QStringLiteral("insert into ZDCL01 (Codi) values ('depois')"));
    EXPECT_NO_THROW(staging.Fecha());
    Ligacao outra;
    outra.Abre(Servidor(), NomeStaging(), QStringLiteral("sa"), QString(), 30, 15);
    EXPECT_EQ(Conta(outra, QStringLiteral("ZDCL01"), QStringLiteral("Codi = 'depois'")), 1);
    EXPECT_EQ(Conta(outra, QStringLiteral("Filho")), 0);
}

} // namespace

namespace {

TEST_F(MotorEmbebido, TextoVazioNaoENulo)
{
    // QString() is the empty default of the routines: it must reach the table as "", not Null
    staging.Executa(QStringLiteral("insert into ZDCL01 (Codi, Nome) values (?, ?)"), {QString(), QVariant()});
    Registos r;
    r.Abre(staging, QStringLiteral("Select * from ZDCL01 where 1=0"), Registos::Modo::Actualizacao);
    r.AdicionaNovo();
    r.DefineValor(QStringLiteral("Codi"), QString());
    r.Actualiza();
    EXPECT_EQ(Conta(staging, QStringLiteral("ZDCL01"), QStringLiteral("Codi = ''")), 2);
    EXPECT_EQ(Conta(staging, QStringLiteral("ZDCL01"), QStringLiteral("Nome is null")), 2);
}

} // namespace

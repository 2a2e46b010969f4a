// What the program says in its own words: in Portuguese, the number of an
// error it stands in for kept for the technician; a bad setting named with
// its table and what it should hold; numbers and lists in the words for one
// and for several, row names quoted without their trailing blank; and a
// command with nothing to work on says what it lacks.
#include "ListaCompletaTeste.h"

#include "allocations/ComandosAtribuicoes.h"
#include "app/Comandos.h"
#include "common/Janela.h"
#include "db/ErroBD.h"
#include "db/Ligacao.h"
#include "db/Registos.h"
#include "dbase/FicheiroDbf.h"
#include "exactlyonce/ConverterDeNovo.h"
#include "exactlyonce/LinhasPorConcluir.h"
#include "exactlyonce/TrabalhosForaConversao.h"
#include "postconversion/ComandosPosConversao.h"
#include "support/EscritorDbf.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <functional>

namespace {

using Icone = JanelaConversor::Icone;

class TextosDoPrograma : public ListaCompletaTeste {
protected:
    // Returns the text of the latest message recorded on the window, or a null QString when none
    // was recorded, so the startsWith checks fail on an empty list instead of reading past its
    // end.
    QString UltimaMensagem() const { return janela.mensagens.empty() ? QString() : janela.mensagens.back().texto; }
};

// The errors the database layer and the dBase reader stand in for: their
// numbers as the original program's users knew them, their words Portuguese.
TEST_F(TextosDoPrograma, ErrosDaCamadaEmPortugues)
{
    // Each case pairs a lambda that must throw ErroBD with the number and the leading words that
    // error must carry; nome labels the case in failure output through SCOPED_TRACE.
    struct Caso {
        const char *nome;
        std::function<void()> falha;
        long numero;
        QString texto;
    };
    const Caso casos[] = {
        {"a field the record set lacks",
         [this] {
             Registos r;
             r.Abre(destino, QStringLiteral("select Codigo from TabPostal"));
             // Asking by name for a column the select did not return; the expected description
             // ends with the requested name in parentheses, "(Nome)".
             r.Valor(QStringLiteral("Nome"));
         },
         ErrosBD::CampoInexistente,
         QStringLiteral("Não foi possível encontrar o item na colecção correspondente ao nome ou ordinal pedido. (Nome)")},
        {"a field by a number past the last",
         [this] {
             Registos r;
             r.Abre(destino, QStringLiteral("select Codigo from TabPostal"));
             // The select returns a single column, so index 3 is past the last; here the expected
             // words carry no parenthesised name, unlike the by-name case.
             r.Campo(3);
         },
         ErrosBD::CampoInexistente,
         QStringLiteral("Não foi possível encontrar o item na colecção correspondente ao nome ou ordinal pedido.")},
        {"a record set closed", [] { Registos().MovePrimeiro(); }, ErrosBD::RegistosFechados,
         QStringLiteral("A operação não é permitida quando o objecto está fechado.")},
        {"past the last row",
         [this] {
             Registos r;
             r.Abre(destino, QStringLiteral("select Codigo from TabPostal"));
             // For this case to hold, one MoveSeguinte must already take the cursor past
             // TabPostal's rows.
             r.MoveSeguinte();
         },
         ErrosBD::SemRegistoActual,
         QStringLiteral("BOF ou EOF é verdadeiro, ou o registo actual foi eliminado. A operação pedida requer um registo "
                        "actual.")},
        {"a read-only record set written",
         [this] {
             Registos r;
             r.Abre(destino, QStringLiteral("select Codigo from TabPostal"));
             // A record set opened from a plain select is expected to refuse AdicionaNovo under
             // the generic number, the refusal told only in the text.
             r.AdicionaNovo();
         },
         ErrosBD::Generico, QStringLiteral("O conjunto de registos actual não permite actualizações.")},
        {"a database that exists created",
         [this] {
             Ligacao master;
             // Opens a second connection, to MASTER as sa with an empty password, on the server
             // the fixture uses.
             master.Abre(Servidor(), QStringLiteral("MASTER"), QStringLiteral("sa"), QString(), 30, 15);
             // Creates the database the fixture already uses as destination; the test expects the
             // server's own number, passed through unchanged.
             master.CriaBaseDados(NomeDestino());
         },
         1801, QStringLiteral("A base de dados 'Orvan01' já existe. Escolha outro nome de base de dados.")},
        {"a database that does not exist dropped",
         [this] {
             Ligacao master;
             master.Abre(Servidor(), QStringLiteral("MASTER"), QStringLiteral("sa"), QString(), 30, 15);
             // Drops a name that must not exist on the server, so the drop fails with the server's
             // number.
             master.EliminaBaseDados(QStringLiteral("Orvan09"));
         },
         3701,
         QStringLiteral("Não é possível eliminar a base de dados 'Orvan09', porque não existe ou não tem permissão para "
                        "o fazer.")},
        {"a closed connection", [] { Ligacao().Executa(QStringLiteral("select 1")); }, ErrosBD::LigacaoFechada,
         QStringLiteral("A operação não é permitida quando o objecto está fechado.")},
        {"a dBase file not open", [] { FicheiroDbf().LeSeguinte(); }, ErrosBD::RegistosFechados,
         QStringLiteral("A operação não é permitida quando o objecto está fechado.")},
        {"a date function of the embedded engine on no date",
         [this] { destino.Executa(QStringLiteral("select Year('x')")); }, 1,
         QStringLiteral("A conversão de texto em data e/ou hora falhou.")},
    };
    // Cases run in order against the same destination; none of them commits a change.
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        try {
            // A call that returns normally is reported below; an exception of another type escapes
            // the loop and fails the whole test.
            c.falha();
            ADD_FAILURE() << "no error";
        } catch (const ErroBD &e) {
            EXPECT_EQ(e.Numero(), c.numero);
            // Only the prefix is compared, so the layer may append detail after the expected
            // words; the full description is printed on a mismatch.
            EXPECT_TRUE(e.Descricao().startsWith(c.texto)) << e.Descricao().toStdString();
        }
    }
}

// A row whose source file lacks a field it reads ends the run in the box
// and the report with the layer's number and Portuguese words, naming the
// field and the staging row.
TEST_F(TextosDoPrograma, CampoEmFaltaNaOrigemEmPortugues)
{
    // The empty argument leaves out the field the row reads, whereas a later test passes "  Nome
    // varchar(40)\n".
    Vendedores(QString());
    // Marks only row 2, the one the report names Tabela de Vendedores.
    Marca({2});

    ExecutaConversao();

    // After the layer's description come the missing field, then the staging table and its
    // NumRegisto in parentheses.
    const QString erro = QStringLiteral("Não foi possível encontrar o item na colecção correspondente ao nome ou ordinal "
                                        "pedido. (Nome) (ZdVd01, NumRegisto 1)");
    // The box puts the number 3265 on its own first line, followed by the description.
    EXPECT_TRUE(UltimaMensagem().startsWith(QStringLiteral("3265\n") + erro)) << UltimaMensagem().toStdString();
    EXPECT_EQ(janela.LinhasRelatorio().value(0),
              QStringLiteral("Execução Terminada com Erro-> Tabela de Vendedores -> Erro 3265: ") + erro);
    // The report file's last line must equal the window report's first, so the same error line
    // reaches both.
    EXPECT_EQ(LinhasFicheiroRelatorio().value(LinhasFicheiroRelatorio().size() - 1), janela.LinhasRelatorio().value(0));
}

// A setting that is no number names itself, its table and what it should
// hold, under the error's number, whichever command reads it.
TEST_F(TextosDoPrograma, DefinicaoInvalidaNomeadaComOQueDeveTer)
{
    // Each case writes one bad value into a ParamGeral column, runs a command that reads it, and
    // checks how the last message begins.
    struct Caso {
        const char *nome;
        QString coluna;
        QVariant valor;
        std::function<void()> executa;
        QString texto; // the box's first lines
    };
    // Shared tail of the CasaDec texts, telling what the setting should hold.
    const QString casas = QStringLiteral("; deve ter um número inteiro, as casas decimais dos valores (0 para 2).");
    const Caso casos[] = {
        {"Passo 3, CasaDec a text", QStringLiteral("CasaDec"), QStringLiteral("dois"),
         [this] {
             Marca({2});
             ExecutaConversao();
         },
         QStringLiteral("13\nTipos incompatíveis: a definição CasaDec da tabela ParamGeral (Parâmetros Gerais) tem "
                        "\"dois\"")
             + casas + QStringLiteral("\nA linha \"Tabela de Vendedores\" não foi convertida.")},
        {"Passo 3, CasaDec empty", QStringLiteral("CasaDec"), QVariant(QMetaType::fromType<int>()),
         [this] {
             // The value is a null int QVariant, so the update binds NULL; the expected text then
             // says the setting is empty, under number 94 rather than 13.
             Marca({2});
             ExecutaConversao();
         },
         QStringLiteral("94\nUtilização inválida de Nulo: a definição CasaDec da tabela ParamGeral (Parâmetros Gerais) "
                        "está vazia")
             + casas},
        {"2ª Execução, CasaDec a text", QStringLiteral("CasaDec"), QStringLiteral("2,5x"), [] { RecalculaPMCProdutos(); },
         QStringLiteral("13\nTipos incompatíveis: a definição CasaDec da tabela ParamGeral (Parâmetros Gerais) tem "
                        "\"2,5x\"")
             + casas},
        {"Recodificar 26/27/28/29, the cut a text", QStringLiteral("PrefixoPrecoCorte1"), QStringLiteral("quinze"),
         [this] {
             // The loop has already put "quinze" in PrefixoPrecoCorte1; this update also sets
             // ControlOficial to 1 and puts the same text in PrefixoQuantCorte1, and the expected
             // text names PrefixoPrecoCorte1.
             destino.Executa(QStringLiteral("update ParamGeral set ControlOficial = 1, PrefixoQuantCorte1 = 'quinze'"));
             // Commits before the command runs, so the command reads the values just written.
             destino.ConfirmaGrupo();
             RecodificaProdutos26a29();
         },
         QStringLiteral("13\nTipos incompatíveis: a definição PrefixoPrecoCorte1 da tabela ParamGeral (Parâmetros Gerais) "
                        "tem \"quinze\"; deve ter um número inteiro, o comprimento a que são cortados os códigos de "
                        "produtos.")},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // Resets FormulaPrecoMedioCusto and CasaDec to valid values before each case, so one
        // case's bad CasaDec does not carry into the next.
        destino.Executa(QStringLiteral("update ParamGeral set FormulaPrecoMedioCusto = 1, CasaDec = 2"));
        // The column name is spliced into the SQL text while the value is bound as a parameter,
        // which lets a null QVariant write NULL.
        destino.Executa(QStringLiteral("update ParamGeral set %1 = ?").arg(c.coluna), {c.valor});
        destino.ConfirmaGrupo();
        // Clears earlier messages so UltimaMensagem reflects only this case's command.
        janela.mensagens.clear();
        c.executa();
        EXPECT_TRUE(UltimaMensagem().startsWith(c.texto)) << UltimaMensagem().toStdString();
    }
}

// Texts built with a count or a list agree with it; row names are quoted
// without the blank some end with; a run that converted nothing does not
// open its box as one that converted the rows.
TEST_F(TextosDoPrograma, SingularPluralEListas)
{
    // Holds the dBase files written by the cases; QTemporaryDir removes it with its contents when
    // the test ends.
    QTemporaryDir fontes;
    ASSERT_TRUE(fontes.isValid());
    // A case passes when its text contains esperado and, if nunca is non-empty, does not contain
    // nunca.
    struct Caso {
        const char *nome;
        std::function<QString()> texto; // what the command says
        QString esperado;               // part of it
        QString nunca;                  // and what it must not hold
    };
    // Empties the directory, writes a one-field, one-row dBase file for each name given, points
    // the window at the directory and runs the dBase-to-SQL command, returning its last message;
    // the names not given are the missing ones.
    const auto semFicheiros = [&](std::initializer_list<const char *> presentes) {
        for (const QString &f : QDir(fontes.path()).entryList(QDir::Files))
            QFile::remove(QDir(fontes.path()).filePath(f));
        // With ZdTb10 and ZdTb11 present a single required file is missing and the text must say
        // "Falta um", never "Faltam"; with ZdTb10 alone two are missing, joined as "ZdTb11.dbf e
        // ZdPr03.dbf" and never by a comma.
        for (const char *f : presentes)
            EscreveDbf(QDir(fontes.path()).filePath(QString::fromLatin1(f)), {{"CODI", 'C', 3}}, {{QStringLiteral("1")}});
        janela.caminho = fontes.path();
        // Only .dbf names are listed, sorted by name.
        janela.ficheiros = QDir(fontes.path()).entryList({QStringLiteral("*.dbf")}, QDir::Files, QDir::Name);
        janela.mensagens.clear();
        ConverteDbfParaSql();
        return UltimaMensagem();
    };
    // Reports the given jobs and returns only the report's first line, cut at the first CRLF.
    const auto porRefazer = [](std::vector<TrabalhoPorRefazer> t) {
        RelataTrabalhosPorRefazer(t);
        return frmConversor().Relatorio().section(QStringLiteral("\r\n"), 0, 0);
    };
    const QString desfez = QStringLiteral(" o que foi feito; execute de novo, até ao fim.");
    const Caso casos[] = {
        {"one required file missing", [&] { return semFicheiros({"ZdTb10.dbf", "ZdTb11.dbf"}); },
         QStringLiteral("Falta um ficheiro obrigatório no Directório dos Ficheiros DBF"), QStringLiteral("Faltam")},
        {"two required files missing", [&] { return semFicheiros({"ZdTb10.dbf"}); },
         QStringLiteral(": ZdTb11.dbf e ZdPr03.dbf."), QStringLiteral("ZdTb11.dbf, ")},
        {"one delete undid a command",
         [&] { return porRefazer({{TrabalhoFora::CamposVazios, QString(), QStringLiteral("MOVCLIENTE")}}); },
         QStringLiteral(": a eliminação de Movimentos de Clientes/Produtos desfez") + desfez, QString()},
        {"two deletes undid it",
         [&] {
             // Two deletes make the verb plural, "desfizeram", and join the names with "e", so the
             // comma join "Produtos, Movimentos" must not appear.
             return porRefazer({{TrabalhoFora::CamposVazios, QString(), QStringLiteral("MOVCLIENTE")},
                                {TrabalhoFora::CamposVazios, QString(), QStringLiteral("MOVFORNECE")}});
         },
         QStringLiteral(": as eliminações de Movimentos de Clientes/Produtos e Movimentos de Fornecedores/Produtos "
                        "desfizeram")
             + desfez,
         QStringLiteral("Produtos, Movimentos")},
        {"a row whose name ends with a blank, quoted",
         [&] {
             // Uses the database name the earlier drop case expects to be absent, so the run with
             // rows 8 and 16 fails for both; their names are quoted with no blank before the
             // closing quote, which " \" " checks.
             janela.baseDados = QStringLiteral("Orvan09");
             Marca({8, 16});
             janela.mensagens.clear();
             ExecutaConversao();
             // Restores the fixture's database name so the cases after this one run against it.
             janela.baseDados = NomeDestino();
             return UltimaMensagem();
         },
         QStringLiteral("as linhas \"Fichas de Fornecedores (Outros Credores)\" e \"Movimentos de Outros Credores\" não "
                        "foram convertidas"),
         QStringLiteral(" \" ")},
        {"a run whose every row refused",
         [&] {
             // This time the source gets a Nome column; MOVFORNECE is then registered as started
             // and committed before row 2 is marked and the conversion runs.
             Vendedores(QStringLiteral("  Nome varchar(40)\n"));
             PreparaLinhasPorConverter(destino);
             RegistaInicioLinha(destino, QStringLiteral("MOVFORNECE"));
             destino.ConfirmaGrupo();
             Marca({2});
             janela.mensagens.clear();
             ExecutaConversao();
             // With its only marked row refused, the message must open with the not-converted line
             // and never say "Fim da Conversão".
             return UltimaMensagem();
         },
         QStringLiteral("Linha não convertida:\n  Tabela de Vendedores\n"), QStringLiteral("Fim da Conversão")},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        const QString texto = c.texto();
        EXPECT_TRUE(texto.contains(c.esperado)) << texto.toStdString();
        if (!c.nunca.isEmpty()) {
            EXPECT_FALSE(texto.contains(c.nunca)) << texto.toStdString();
        }
    }
}

// A command with nothing to work on says what it lacks, in its box alone:
// "Passo 4" with no server, as "Passo 3" says it; an allocation tab with no
// party typed, what to type, its report kept and no database opened.
TEST_F(TextosDoPrograma, ComandoSemDadosDizOQueFalta)
{
    using Terceiros = JanelaConversor::Terceiros;
    struct Caso {
        const char *nome;
        std::function<void()> executa;
        QString texto;
        Icone icone;
    };
    const Caso casos[] = {
        {"Passo 4 with no server",
         [this] {
             // A server made only of blanks counts as none, so Passo 4 stops with the text Passo 3
             // uses.
             janela.servidor = QStringLiteral("  ");
             CarregaTiposMovimento();
         },
         QStringLiteral("Não definiu os Dados de SQL"), Icone::Erro},
        {"the clients' allocations with no client",
         [this] {
             // A path that does not exist: the expected message is the code prompt alone, so the
             // command must check the code before it opens any database.
             janela.servidor = QStringLiteral("sqlite:/caminho/que/nao/existe");
             // Three blanks count as no client code, like the null supplier code in the next case.
             janela.codigoAtribuicao[0] = QStringLiteral("   ");
             AtribuiPorAntiguidadeClientes();
         },
         QStringLiteral("Não indicou o cliente: escreva o código do cliente, tal como está na sua ficha (com os zeros à "
                        "esquerda), e clique de novo em \"Efectuar Atribuições por antiguidade\"."),
         Icone::Exclamacao},
        {"the suppliers' allocations with no supplier",
         [this] {
             janela.servidor = QStringLiteral("sqlite:/caminho/que/nao/existe");
             janela.codigoAtribuicao[1] = QString();
             AtribuiPorAntiguidadeFornecedores();
         },
         QStringLiteral("Não indicou o fornecedor: escreva o código do fornecedor, tal como está na sua ficha (com os "
                        "zeros à esquerda), e clique de novo em \"Efectuar Atribuições por antiguidade\"."),
         Icone::Exclamacao},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        janela.mensagens.clear();
        // Seeds the general and both allocation reports with known text, so the checks below prove
        // the command left them untouched.
        janela.relatorio = QStringLiteral("antes\r\n");
        janela.relatorioAtribuicao[0] = janela.relatorioAtribuicao[1] = QStringLiteral("antigo\r\n");
        c.executa();
        // ASSERT ends this case when the messages differ, so mensagens[0] below is read only when
        // exactly one message was recorded.
        ASSERT_EQ(janela.TextosMensagens(), QStringList{c.texto});
        EXPECT_EQ(janela.mensagens[0].icone, c.icone);
        EXPECT_EQ(janela.relatorio, QStringLiteral("antes\r\n"));
        EXPECT_EQ(janela.RelatorioAtribuicao(Terceiros::Clientes), QStringLiteral("antigo\r\n"));
        EXPECT_EQ(janela.RelatorioAtribuicao(Terceiros::Fornecedores), QStringLiteral("antigo\r\n"));
    }
}

} // namespace

/*
 * Converts the source's bank, cash-box and payment-form tables into the target's master tables.
 * Each section describes a SeccaoMestre (its source table, a query in NumRegisto order, how the
 * target code is derived and which columns to fill) and hands it to ExecutaSeccaoMestre. The bank
 * section also deletes every bank and account first, and adds a ContaBan row for each source row
 * through aposExistencia. The exported function runs inside ExecutaFrameMestre and picks the
 * section from ctx.Tabela.
 */
#include "master/ConverteBancosCaixasPagaComo.h"

#include "common/AcessoDados.h"
#include "common/CamposOrigem.h"
#include "common/Texto.h"
#include "db/Ligacao.h"
#include "db/Registos.h"
#include "master/SeccaoMestre.h"

namespace {

const QString Apostrofo = QStringLiteral("'");
const QString Acento = QStringLiteral("´");
const QString QuebraLinha = QStringLiteral("\r\n");

// The source Nome with each apostrophe replaced by the acute accent, never null.
QString NomeSemApostrofos(Registos &origem)
{
    return TextoNaoNulo(SubstituiCaracter(TextoOrigem(origem, QStringLiteral("Nome")), Apostrofo, Acento));
}

// A text made only of blanks counts as empty.
bool Preenchido(const QString &texto)
{
    return !AparaBrancos(texto).isEmpty();
}

// The observation lines that are filled, each after a line break.
QString JuntaObservacoes(Registos &origem, QString observa, const QStringList &colunas)
{
    // For example, observa "X" with Obse2 "a" and a blank Obse3 gives "X\r\na". An empty observa
    // with the same columns gives "\r\na".
    for (const QString &c : colunas) {
        const QString linha = TextoOrigem(origem, c);
        if (Preenchido(linha))
            observa += QuebraLinha + linha;
    }
    return observa;
}

// Every source row adds its own account, even when its bank code collides with
// another's: the account's key holds the whole source code, as the movements
// and the opening balance take it.
void AdicionaContaSeInexistente(Ligacao &destino, Registos &origem, const QString &banco)
{
    // Looks up the account by bank and account. In update mode, the absence of a row lets the new
    // one be added on the same reader.
    const QString conta = ContaBancaria(TextoOrigem(origem, QStringLiteral("Codi")));
    Registos contas;
    contas.Abre(destino, QStringLiteral("Select * from ContaBan where Banco = ? and Conta = ?"),
                Registos::Modo::Actualizacao, {banco, conta});
    if (contas.Fim()) {
        const QString obse1 = TextoOrigem(origem, QStringLiteral("Obse1"));
        contas.AdicionaNovo();
        contas.DefineValor(QStringLiteral("Banco"), banco);
        contas.DefineValor(QStringLiteral("Conta"), conta);
        // A NIB longer than 21 characters after trimming keeps its last 21; a shorter one is kept
        // whole.
        contas.DefineValor(QStringLiteral("Nib"), TextoNaoNulo(AparaBrancos(TextoOrigem(origem, QStringLiteral("NIB"))).right(21)));
        contas.DefineValor(QStringLiteral("GestorConta"), TextoOrigem(origem, QStringLiteral("Cont")));
        // Obse1 opens the text with no line break before it; Obse2 and Obse3 follow, each after a
        // break.
        contas.DefineValor(QStringLiteral("Observa"),
                           JuntaObservacoes(origem, Preenchido(obse1) ? obse1 : QStringLiteral(""),
                                            {QStringLiteral("Obse2"), QStringLiteral("Obse3")}));
        contas.DefineValor(QStringLiteral("PagaComo"), QStringLiteral(""));
        contas.DefineValor(QStringLiteral("LocalEmissao"), QStringLiteral(""));
        contas.DefineValor(QStringLiteral("TipoConta"), QStringLiteral(""));
        contas.DefineValor(QStringLiteral("Defeito"), 0);
        contas.DefineValor(QStringLiteral("Situacao"), QStringLiteral("A"));
        contas.DefineValor(QStringLiteral("Utilizador"), QStringLiteral("00"));
        contas.DefineValor(QStringLiteral("DataSys"), DataHoraActual(destino));
        contas.Actualiza();
    }
    // Closed whether or not a row was added.
    contas.Fecha();
}

void ConverteBancos(ContextoMestre &ctx)
{
    Ligacao &destino = ctx.destino;
    SeccaoMestre s;
    s.tabelaOrigem = QStringLiteral("ZdBc01");
    s.consultaOrigem = QStringLiteral("Select * from ZdBc01 order by NumRegisto");
    // Every bank and every account goes, whatever its origin.
    s.elimina = [](Ligacao &d) {
        d.Executa(QStringLiteral("Delete from Bancos "));
        d.Executa(QStringLiteral("Delete from ContaBan "));
    };
    // The last two characters of the source code, so "105" and "205" both give "05".
    s.derivaCodigo = [](Registos &, const QString &codigo) { return codigo.right(2); };
    s.preencheColunas = [](Registos &origem, Registos &novo, const QString &) {
        const QString nome = NomeSemApostrofos(origem);
        // A name that is blank after the apostrophe replacement becomes "Não Definido".
        novo.DefineValor(QStringLiteral("Descricao"), Preenchido(nome) ? nome : QStringLiteral("Não Definido"));
        novo.DefineValor(QStringLiteral("Telefone"), TextoOrigem(origem, QStringLiteral("Telf")));
        novo.DefineValor(QStringLiteral("Fax"), TextoOrigem(origem, QStringLiteral("TFax")));
        novo.DefineValor(QStringLiteral("Morada1"), TextoOrigem(origem, QStringLiteral("Mora")));
        novo.DefineValor(QStringLiteral("Morada2"), TextoOrigem(origem, QStringLiteral("Loca")));
        novo.DefineValor(QStringLiteral("CodPostal"), TextoOrigem(origem, QStringLiteral("TCodP")));
        novo.DefineValor(QStringLiteral("Email"), TextoOrigem(origem, QStringLiteral("Emai")));
        const QString contacto = TextoOrigem(origem, QStringLiteral("Cont"));
        // The line break comes before each filled observation, also the first.
        novo.DefineValor(QStringLiteral("Observa"),
                         JuntaObservacoes(origem, Preenchido(contacto) ? contacto : QStringLiteral(""),
                                          {QStringLiteral("Obse1"), QStringLiteral("Obse2"), QStringLiteral("Obse3")}));
        novo.DefineValor(QStringLiteral("Situacao"), QStringLiteral("A"));
    };
    // Captures destino by reference, which holds only while ctx lives, as it does throughout
    // ExecutaSeccaoMestre.
    s.aposExistencia = [&destino](Registos &origem, const QString &codigo) {
        AdicionaContaSeInexistente(destino, origem, codigo);
    };
    ExecutaSeccaoMestre(ctx, s);
}

void ConverteCaixas(ContextoMestre &ctx)
{
    SeccaoMestre s;
    s.tabelaOrigem = QStringLiteral("ZdCx01");
    s.consultaOrigem = QStringLiteral("Select * from ZdCx01 order by NumRegisto");
    s.derivaCodigo = [](Registos &, const QString &codigo) { return codigo.right(2); };
    s.preencheColunas = [](Registos &origem, Registos &novo, const QString &) {
        // A blank name is written as it is, with no fallback.
        novo.DefineValor(QStringLiteral("Descricao"), NomeSemApostrofos(origem));
        novo.DefineValor(QStringLiteral("Observa"), QStringLiteral(""));
        novo.DefineValor(QStringLiteral("Situacao"), QStringLiteral("A"));
    };
    ExecutaSeccaoMestre(ctx, s);
}

void ConvertePagaComo(ContextoMestre &ctx)
{
    SeccaoMestre s;
    s.tabelaOrigem = QStringLiteral("ZdTb05");
    s.consultaOrigem = QStringLiteral("Select * from ZdTb05 order by NumRegisto");
    // A one-character code: "12" gives "2".
    s.derivaCodigo = [](Registos &, const QString &codigo) { return codigo.right(1); };
    // The first 25 characters, as many as the column holds in the target's code page.
    s.preencheColunas = [&ctx](Registos &origem, Registos &novo, const QString &) {
        novo.DefineValor(QStringLiteral("Descricao"),
                         TextoNaoNulo(ctx.destino.Pagina().Inicio(TextoOrigem(origem, QStringLiteral("Descr")), 25)));
        novo.DefineValor(QStringLiteral("Foto"), QStringLiteral(""));
    };
    ExecutaSeccaoMestre(ctx, s);
}

} // namespace

// Dispatches on the exact upper-case table name. Any other name runs no section.
void ConverteBancosCaixasPagaComo(QString &Tabela, int16_t &Eliminar)
{
    ExecutaFrameMestre(Tabela, Eliminar, [](ContextoMestre &ctx) {
        // Stays null for an unknown table name, so ExecutaLinhaMestre is not called.
        void (*seccao)(ContextoMestre &) = nullptr;
        if (ctx.Tabela == QLatin1String("BANCOS"))
            seccao = ConverteBancos;
        else if (ctx.Tabela == QLatin1String("CAIXAS"))
            seccao = ConverteCaixas;
        else if (ctx.Tabela == QLatin1String("PAGACOMO"))
            seccao = ConvertePagaComo;
        if (seccao)
            ExecutaLinhaMestre(ctx, seccao);
    });
}

#include "movements/ConvertePontos.h"

#include "common/AcessoDados.h"
#include "common/Definicoes.h"
#include "common/ErroLinha.h"
#include "common/Janela.h"
#include "common/Montante.h"
#include "common/Relatorio.h"
#include "common/Texto.h"
#include "common/TextosErro.h"
#include "db/ErroBD.h"
#include "db/Ligacao.h"
#include "db/Registos.h"
#include "exactlyonce/RegistosConvertidos.h"
#include "posting/LinhaDestino.h"

#include <QDate>
#include <QRegularExpression>

#include <limits>
#include <vector>

namespace {

// The keys under which the rows each routine writes are recorded: its delete
// option removes those rows and nothing else (the cards of PontosCartoes,
// which neither routine writes, stay).
const QString ChaveCartoes = QStringLiteral("PONTOS");
const QString ChaveCreditos = QStringLiteral("PONTOSCREDITOS");

const QString TabelaClientesOrigem = QStringLiteral("ZdCl01");

// Whether the number a card begins with is other than 0, blanks ignored
// anywhere; a card that begins with no number counts as 0 ("ABC", "000").
bool CartaoNaoNulo(const QString &cartao)
{
    static const QRegularExpression brancos(QStringLiteral("\\s"));
    static const QRegularExpression inicio(QStringLiteral("^[+-]?(\\d*)(?:\\.(\\d*))?"));
    const auto m = inicio.match(QString(cartao).remove(brancos));
    const QString digitos = m.captured(1) + m.captured(2);
    for (const QChar c : digitos)
        if (c != QLatin1Char('0'))
            return true;
    return false;
}

// The client code of a card, made as the master conversion made the client's
// code from the same number.
QString CodigoClienteDoCartao(const QString &cartao)
{
    QString codigo = SubstituiCaracter(cartao.trimmed(), QStringLiteral("'"), QStringLiteral("´"));
    if (TamCodCliente > 0) {
        QString zero = QStringLiteral("0");
        codigo = PreencheTexto(codigo, TamCodCliente, zero, true);
    }
    return codigo;
}

// A points balance as whole points without its sign: a half goes to the even
// whole number (12.5 gives 12, 13.5 gives 14).
int32_t PontosSemSinal(const Montante &saldo)
{
    int64_t unidades = saldo.Unidades();
    if (unidades < 0)
        unidades = -unidades;
    int64_t inteiro = unidades / Montante::Escala;
    const int64_t resto = unidades % Montante::Escala;
    if (resto > Montante::Escala / 2 || (resto == Montante::Escala / 2 && inteiro % 2 == 1))
        ++inteiro;
    if (inteiro > std::numeric_limits<int32_t>::max())
        throw ErroBD::Excesso(TextoCapacidadeExcedida());
    return static_cast<int32_t>(inteiro);
}

QString Hoje()
{
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}

void IniciaBarra(JanelaConversor &janela, const QVariant &contagem)
{
    janela.DefineMaximoBarra(contagem.toInt() + 1);
    janela.DefineValorBarra(0);
}

void AvancaBarra(JanelaConversor &janela)
{
    janela.AvancaBarra();
    janela.ProcessaEventos();
}

// The opening points of a card whose pair of client and card the target does
// not know yet; nothing for a card without a source client or a zero balance.
void LancaSaldoInicialPontos(Ligacao &staging, Ligacao &destino, const QString &cliente, const QString &cartao)
{
    Registos origem;
    origem.Abre(staging, QStringLiteral("Select NumRegisto,COMP_P from ZdCl01 where Codi=? order by NumRegisto"),
                Registos::Modo::Leitura, {cartao});
    if (origem.Fim())
        return;
    const int32_t numOrigem = origem.Valor(QStringLiteral("NumRegisto")).toInt();
    // An error that ends the row is said with it.
    NomeiaLinha(TabelaClientesOrigem, numOrigem, [&] {
        const Montante saldo = Montante::DeVariant(origem.Valor(QStringLiteral("COMP_P")));
        if (saldo.EhZero())
            return;
        const int32_t pontos = PontosSemSinal(saldo);
        const QString vazio = QStringLiteral("");
        // The row and its record commit together: a run again neither loses nor doubles it.
        UnidadeConversao unidade(destino);
        OrigemConversao registo(TabelaClientesOrigem, numOrigem);
        const int64_t numRegisto = InsereLinhaDestino(destino, QStringLiteral("PontosHistorico"),
                                                      {
                                                          {QStringLiteral("Terceiro"), cliente},
                                                          {QStringLiteral("CliFor"), QStringLiteral("C")},
                                                          {QStringLiteral("NumCartao"), cartao},
                                                          {QStringLiteral("Tipo"), vazio},
                                                          {QStringLiteral("Numero"), vazio},
                                                          {QStringLiteral("Data"), Hoje()},
                                                          {QStringLiteral("Afecta"), saldo > Montante() ? QStringLiteral("+")
                                                                                                        : QStringLiteral("-")},
                                                          {QStringLiteral("ValorIncid"), pontos},
                                                          {QStringLiteral("Pontos"), pontos},
                                                          {QStringLiteral("LancManual"), 1},
                                                          {QStringLiteral("Utilizador"), QStringLiteral("00")},
                                                          {QStringLiteral("DataSys"), DataHoraActual(destino)},
                                                          {QStringLiteral("Observa"),
                                                           QStringLiteral("Saldo Inicial (criado a partir da conversão)")},
                                                      });
        RegistaDestino(QStringLiteral("PontosHistorico"), numRegisto);
        unidade.Confirma();
    });
}

// Per-card look-ups: each statement prepared once per connection.
bool Existe(Ligacao &destino, const QString &sql, const std::vector<QVariant> &valores)
{
    return !destino.Preparado(sql).Consulta(valores).empty();
}

bool CartaoConhecido(Ligacao &destino, const QString &cliente, const QString &cartao)
{
    return Existe(destino, QStringLiteral("Select NumCartao from PontosCartoes where Cliente=? and NumCartao=?"),
                  {cliente, cartao});
}

// Compared as the server compares them, as the look-up per card did.
QString Par(const QVariant &cliente, const QVariant &cartao)
{
    return ChaveComoBD(cliente.toString()) + QLatin1Char('\x1f') + ChaveComoBD(cartao.toString());
}

// Nothing marks these rows done in the staging copy: the client and card pairs
// whose row an earlier run recorded, read once, are not written again.
QSet<QString> ParesLancados(Ligacao &destino, const QString &chave, const QString &tabela)
{
    QSet<QString> pares;
    Registos r;
    r.Abre(destino,
           QStringLiteral("Select t.Terceiro, t.NumCartao from RegistosConvertidos r, ") + tabela
               + QStringLiteral(" t where r.Seccao=? and r.TabelaDestino=? and t.NumRegisto=r.NumRegistoDestino"),
           Registos::Modo::Leitura, {chave, tabela});
    for (; !r.Fim(); r.MoveSeguinte())
        pares.insert(Par(r.Valor(0), r.Valor(1)));
    return pares;
}

} // namespace

void ConvertePontosCartoes(Ligacao &staging, Ligacao &destino)
{
    JanelaConversor &janela = frmConversor();
    SeccaoConversao seccao(destino, staging, ChaveCartoes);
    IniciaBarra(janela, LeValorSQL(staging,
                                   QStringLiteral("Select Count(Distinct Cartao) as MConta from ZdGi05 where Cartao<>'' "),
                                   QStringLiteral("MConta"), true));
    // No staging row of these is marked: there are no marks to mend.
    if (!IniciaSeccao(janela.Eliminar() == 1, {}))
        return;
    const QSet<QString> lancados = ParesLancados(destino, ChaveCartoes, QStringLiteral("PontosHistorico"));

    Registos cartoes;
    cartoes.Abre(staging, QStringLiteral("Select Distinct Cartao from ZdGi05 where Cartao<>'' order by Cartao"));
    for (; !cartoes.Fim(); cartoes.MoveSeguinte()) {
        AvancaBarra(janela);
        const QString cartao = cartoes.Valor(0).toString();
        if (!CartaoNaoNulo(cartao))
            continue;

        const QString codigo = CodigoClienteDoCartao(cartao);
        const std::vector<std::vector<QVariant>> clientes =
            destino.Preparado(QStringLiteral("Select Codigo from Clientes where Codigo=?")).Consulta({codigo});
        if (clientes.empty()) {
            EscreveRelatorio(QStringLiteral("Pontos não Lançados-> Cliente ") + codigo
                             + QStringLiteral(" inexistente (ZdGi05 Cartão ") + cartao + QLatin1Char(')'));
            continue;
        }
        const QString cliente = clientes.front().at(0).toString();
        // Every run, whatever the client held.
        destino.Executa(QStringLiteral("Update Clientes set ClientePontos=1,ControlaContaCorrente=1,ValorIliq=1,"
                                       "ValorDesc=1,ValorIVA=1,ValorCarrespondenteSoma=1,ValorCarrespondenteSubtrai=1,"
                                       "PontosSomaValor=1,PontosSubtraiValor=1,PedeConfirmacaoLancamentos=1,"
                                       "ValorMinimoPontos=1,TipoControloSoma=2,TipoControloSubtrai=2,"
                                       "TipoControloDevolve=2 where Codigo=?"),
                        {cliente});

        if (!CartaoConhecido(destino, cliente, cartao) && !lancados.contains(Par(cliente, cartao)))
            LancaSaldoInicialPontos(staging, destino, cliente, cartao);
    }
    SeccaoConcluida();
}

void ConvertePontosCreditos(Ligacao &staging, Ligacao &destino)
{
    JanelaConversor &janela = frmConversor();
    SeccaoConversao seccao(destino, staging, ChaveCreditos);
    IniciaBarra(janela, LeValorSQL(destino, QStringLiteral("Select Count(*) as MConta from Clientes where ClientePontos=1 "),
                                   QStringLiteral("MConta"), true));
    if (!IniciaSeccao(janela.Eliminar() == 1, {}))
        return;
    const QSet<QString> lancados = ParesLancados(destino, ChaveCreditos, QStringLiteral("PontosCreditos"));

    Registos clientes;
    clientes.Abre(destino, QStringLiteral("Select Codigo from Clientes where ClientePontos=1 "));
    for (; !clientes.Fim(); clientes.MoveSeguinte()) {
        AvancaBarra(janela);
        const QString cliente = clientes.Valor(0).toString();
        const QString cartao = cliente.right(5); // the whole code when shorter

        if (!CartaoConhecido(destino, cliente, cartao) || lancados.contains(Par(cliente, cartao)))
            continue;
        Registos origem;
        origem.Abre(staging, QStringLiteral("Select NumRegisto,VALO_C from ZdCl01 where Codi=? order by NumRegisto"),
                    Registos::Modo::Leitura, {cartao});
        if (origem.Fim())
            continue;
        const int32_t numOrigem = origem.Valor(QStringLiteral("NumRegisto")).toInt();
        // An error that ends the row is said with it.
        NomeiaLinha(TabelaClientesOrigem, numOrigem, [&] {
            const Montante credito = Montante::DeVariant(origem.Valor(QStringLiteral("VALO_C")));
            if (credito.EhZero())
                return;
            const QString vazio = QStringLiteral("");
            UnidadeConversao unidade(destino);
            OrigemConversao registo(TabelaClientesOrigem, numOrigem);
            const int64_t numRegisto = InsereLinhaDestino(
                destino, QStringLiteral("PontosCreditos"),
                {
                    {QStringLiteral("CliFor"), QStringLiteral("C")},
                    {QStringLiteral("Terceiro"), cliente},
                    {QStringLiteral("Data"), Hoje()},
                    {QStringLiteral("Tipo"), vazio},
                    {QStringLiteral("Numero"), vazio},
                    {QStringLiteral("NumCartao"), cartao},
                    {QStringLiteral("Pontos"), 0},
                    {QStringLiteral("Credito"), credito.ParaVariant()},
                    {QStringLiteral("Afecta"), credito > Montante() ? QStringLiteral("+") : QStringLiteral("-")},
                    {QStringLiteral("Utilizador"), QStringLiteral("00")},
                    {QStringLiteral("DataSys"), DataHoraActual(destino)},
                    {QStringLiteral("Identifica"), vazio},
                });
            RegistaDestino(QStringLiteral("PontosCreditos"), numRegisto);
            unidade.Confirma();
        });
    }
    SeccaoConcluida();
}

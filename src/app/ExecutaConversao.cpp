#include "app/ExecutaConversao.h"

#include "app/Comandos.h"
#include "balances/ConverteSaldosIniciais.h"
#include "common/AcessoDados.h"
#include "common/Definicoes.h"
#include "common/FicheiroRelatorio.h"
#include "common/Janela.h"
#include "common/MensagemErro.h"
#include "common/Relatorio.h"
#include "common/SessaoConversor.h"
#include "db/ErroBD.h"
#include "db/Ligacao.h"
#include "exactlyonce/AvisosExecucao.h"
#include "exactlyonce/ConverterDeNovo.h"
#include "exactlyonce/CopiaStaging.h"
#include "exactlyonce/MemoriaExecucao.h"
#include "exactlyonce/TrabalhosForaConversao.h"
#include "master/ConverteBancosCaixasPagaComo.h"
#include "master/ConverteTabela.h"
#include "movements/ConverteTabelaMovimentos.h"

#include <QLocale>
#include <cmath>
#include <exception>
#include <optional>
#include <vector>

ConversoresExecucao ConversoresReais()
{
    return {ConverteTabelaMovimentos, ConverteSaldosIniciais, ConverteTabela, ConverteBancosCaixasPagaComo};
}

ConversoresExecucao &ConversoresDaExecucao()
{
    static ConversoresExecucao conversores = ConversoresReais();
    return conversores;
}

namespace {

// Only the value 1 switches zero-filling on; a Null or any other value does not.
bool EhUm(const QVariant &valor)
{
    if (valor.isNull())
        return false;
    bool ok = false;
    const double d = QLocale::c().toDouble(valor.toString().trimmed(), &ok);
    return ok && d == 1.0;
}

// A database value as a 32-bit integer, rounded half to even; what cannot be
// one is a data error that ends the run like any other.
int32_t Inteiro32(const QVariant &valor)
{
    if (valor.isNull())
        throw ErroBD(94, QStringLiteral("Invalid use of Null"));
    bool ok = false;
    const double d = QLocale::c().toDouble(valor.toString().trimmed(), &ok);
    if (!ok)
        throw ErroBD(13, QStringLiteral("Type mismatch"));
    const double r = std::nearbyint(d);
    if (r < -2147483648.0 || r > 2147483647.0)
        throw ErroBD::Excesso(QStringLiteral("Overflow"));
    return static_cast<int32_t>(r);
}

void CarregaDefinicoes(Ligacao &ligacao)
{
    TamCodFornece = 0;
    if (EhUm(LeValorSQL(ligacao, QStringLiteral("Select ZerarFornece from ParamGeral"), QStringLiteral("ZerarFornece"), true)))
        TamCodFornece = 10;
    TamCodCliente = 0;
    if (EhUm(LeValorSQL(ligacao, QStringLiteral("Select ZerarClientes from ParamGeral"), QStringLiteral("ZerarClientes"), true)))
        TamCodCliente = 10;
    TamCodProduto = 0;
    if (EhUm(LeValorSQL(ligacao, QStringLiteral("Select ZerarProduto from ParamGeral"), QStringLiteral("ZerarProduto"), true)))
        TamCodProduto = 15;
    CasasDecimais = Inteiro32(LeValorSQL(ligacao, QStringLiteral("Select CasaDec from ParamGeral"), QStringLiteral("CasaDec"), true));
    if (CasasDecimais == 0)
        CasasDecimais = 2;
}

void ConverteLinha(JanelaConversor &janela, int linha)
{
    const ConversoresExecucao &conversores = ConversoresDaExecucao();
    const QString texto = janela.TextoLinhaTabelas(linha);
    // Each converter upper-cases (and may trim) its own copy; the list keeps its key.
    QString Tabela = janela.DestinoLinhaTabelas(linha);
    int16_t Eliminar = static_cast<int16_t>(janela.Eliminar());

    if (texto.left(10).toUpper() == QLatin1String("MOVIMENTOS")) {
        conversores.movimentos(Tabela, Eliminar);
    } else if (texto.left(6).toUpper() == QLatin1String("SALDOS")) {
        conversores.saldos(Tabela, Eliminar);
    } else {
        conversores.tabela(Tabela, Eliminar);
        // The user may have ticked or unticked the option meanwhile.
        Eliminar = static_cast<int16_t>(janela.Eliminar());
        conversores.bancosCaixas(Tabela, Eliminar);
    }
}

// What earlier deletes left for rows to do, and for the commands outside
// Passo 3, that no run has done yet: kept in the target, so that neither an
// interruption nor a run's end loses it. Nothing when the target does not open.
struct PedidosPendentes {
    std::vector<LinhaPorConverter> linhas;
    std::vector<TrabalhoPorRefazer> trabalhos;
};

std::optional<PedidosPendentes> LePedidosPendentes(JanelaConversor &janela)
{
    Ligacao ligacao;
    if (!AbreLigacaoSQL(ligacao, janela.Servidor(), janela.BaseDados(), janela.Login(), janela.Password(),
                        QStringLiteral("SQL"), 10, 10, false))
        return std::nullopt;
    PedidosPendentes pendentes{LeLinhasPorConverter(ligacao), LeTrabalhosPorRefazer(ligacao)};
    ligacao.Fecha();
    return pendentes;
}

// The error that ends the run, over the bar standing full as under any
// message a run ends with; it names the row it ended.
void MostraErro(JanelaConversor &janela, const QString &linha, const std::exception &erro)
{
    const LinhaEmCurso onde(linha);
    janela.MensagemFinal(TextoErroFinal(erro), JanelaConversor::Icone::Erro);
}

// The rows ticked now, by name.
QStringList LinhasMarcadas(const JanelaConversor &janela)
{
    QStringList marcadas;
    for (int linha = 0; linha < janela.NumeroLinhasTabelas(); ++linha)
        if (janela.LinhaTabelasMarcada(linha))
            marcadas << janela.TextoLinhaTabelas(linha);
    return marcadas;
}

// The heading of the run's part of the report's file: the rows ticked now.
QStringList LinhasAConverter(const JanelaConversor &janela)
{
    QStringList cabecalho{QStringLiteral("Linhas a converter:")};
    for (const QString &linha : LinhasMarcadas(janela))
        cabecalho << QStringLiteral("  ") + linha;
    if (cabecalho.size() == 1)
        cabecalho.last() += QStringLiteral(" nenhuma");
    return cabecalho;
}

const QString ComandoExecucao = QStringLiteral("Passo 3: Converter Tabelas Seleccionadas");

// What a run that ends before its first row leaves undone, as a clause: the
// one row ticked, by name.
QString NadaConvertido(const JanelaConversor &janela)
{
    const QStringList marcadas = LinhasMarcadas(janela);
    if (marcadas.size() == 1)
        return QStringLiteral("a linha \"%1\" não foi convertida").arg(marcadas.first());
    return QStringLiteral("nenhuma linha foi convertida");
}

// A run that ends before its first row: its one box, over the bar standing
// full as under any message a run ends with, and the same words in the
// report's file (the box of the report keeps the last run's lines).
void TerminaAntesDasLinhas(JanelaConversor &janela, const QString &texto, JanelaConversor::Icone icone)
{
    {
        FicheiroRelatorio ficheiro(janela.Servidor(), janela.BaseDados(), ComandoExecucao, LinhasAConverter(janela));
        ficheiro.Escreve(QStringLiteral("Execução Terminada com Erro-> ") + NumaLinha(texto));
    }
    janela.MensagemFinal(texto, icone);
}

// A staging copy that did not end is said before anything of the run, and
// alone: no row would read it, so none is run to say so in its own words
// (a missing substitute product, say) first. A staging database that does
// not open is left to the rows, whose connections say so.
bool CopiaIncompleta(JanelaConversor &janela)
{
    const QString base = QStringLiteral("ZD_") + janela.BaseDados();
    Ligacao staging;
    if (!AbreLigacaoSQL(staging, janela.Servidor(), base, janela.Login(), janela.Password(), QStringLiteral("SQL"), 10,
                        10, true))
        return false;
    const bool completa = CopiaCompleta(staging);
    staging.Fecha();
    if (completa)
        return false;
    QString feito = NadaConvertido(janela);
    feito[0] = feito.at(0).toUpper();
    TerminaAntesDasLinhas(janela, TextoCopiaIncompleta(base) + QLatin1Char('\n') + feito + QLatin1Char('.'),
                          JanelaConversor::Icone::Exclamacao);
    return true;
}

} // namespace

void ExecutaConversao()
{
    JanelaConversor &janela = frmConversor();
    if (janela.NumeroLinhasTabelas() == 0)
        return;
    // The caption speaks of this run only, not of an earlier one or another database.
    janela.DefineEstado(QString());
    if (janela.Servidor().trimmed().isEmpty()) {
        janela.MensagemFinal(QStringLiteral("Não definiu os Dados de SQL"), JanelaConversor::Icone::Erro);
        return;
    }

    // The run's report file is kept to the run's last line: the error that
    // ends the run is written there too, with the row it stopped on.
    std::optional<FicheiroRelatorio> ficheiro;
    QString linhaEmCurso; // as the list shows it
    // What the run's rows share (the answers to the VAT question among
    // them), forgotten when it ends.
    std::optional<MemoriaExecucao> memoria;
    const auto relataErro = [&](const std::exception &e) {
        if (!ficheiro)
            return;
        // What the rows run so far asked for stays asked.
        if (memoria)
            RelataPedidosFimExecucao({});
        RelataErroFinal(linhaEmCurso, e);
    };
    // An error that no converter handles ends the whole run; what was
    // written before it stays written.
    try {
        {
            Ligacao ligacao;
            try {
                ligacao.Abre(janela.Servidor(), janela.BaseDados(), janela.Login(), janela.Password(), 10, 10);
            } catch (const ErroBD &e) {
                ligacao.Fecha();
                TerminaAntesDasLinhas(janela, TextoFalhaLigacao(janela.Servidor(), janela.BaseDados(), e,
                                                                NadaConvertido(janela)),
                                      JanelaConversor::Icone::Erro);
                return;
            }
            CarregaDefinicoes(ligacao);
            ligacao.Fecha();
        }
        if (CopiaIncompleta(janela))
            return;

        if (!janela.Pergunta(QStringLiteral("Confirma a Importação ?")))
            return;

        janela.DefineRelatorio(QString());
        janela.RepintaRelatorio();
        janela.ProcessaEventos();

        memoria.emplace();

        const int linhas = janela.NumeroLinhasTabelas();
        // The report's file is headed by the rows ticked now; one the user
        // ticks or unticks while the run goes is named when the run reaches it.
        std::vector<bool> anunciadas(static_cast<std::size_t>(linhas));
        for (int linha = 0; linha < linhas; ++linha)
            anunciadas[static_cast<std::size_t>(linha)] = janela.LinhaTabelasMarcada(linha);
        ficheiro.emplace(janela.Servidor(), janela.BaseDados(), ComandoExecucao, LinhasAConverter(janela));

        for (int linha = 0; linha < linhas; ++linha) {
            janela.SeleccionaLinhaTabelas(linha);
            janela.ProcessaEventos();
            // Read only now: the user may tick rows further down while the run goes.
            const bool marcada = janela.LinhaTabelasMarcada(linha);
            if (marcada != anunciadas[static_cast<std::size_t>(linha)])
                ficheiro->Escreve((marcada ? QStringLiteral("Linha marcada durante a execução: ")
                                           : QStringLiteral("Linha desmarcada durante a execução: "))
                                  + janela.TextoLinhaTabelas(linha));
            if (!marcada)
                continue;
            linhaEmCurso = janela.TextoLinhaTabelas(linha);
            {
                const LinhaEmCurso onde(linhaEmCurso);
                ConverteLinha(janela, linha);
            }
            linhaEmCurso.clear();
        }

        // What the rows had to say to the user (rows refused, rows to run
        // again, allocations removed): once, here, not a box per row.
        const std::optional<PedidosPendentes> lidos = LePedidosPendentes(janela);
        const PedidosPendentes pendentes = lidos.value_or(PedidosPendentes{});
        RelataPedidosFimExecucao(pendentes.linhas, pendentes.trabalhos);
        const QString avisos = TextoFimExecucao(pendentes.linhas, pendentes.trabalhos);
        // The tabs whose work a delete undid say so until it is done again.
        if (lidos)
            MostraTrabalhosPorRefazer(pendentes.trabalhos);
        const QString fim = QStringLiteral("Fim da Conversão das Tabelas Seleccionadas.");
        if (avisos.isEmpty())
            janela.MensagemFinal(fim, JanelaConversor::Icone::Informacao);
        else
            janela.MensagemFinal(fim + QStringLiteral("\n\n") + avisos, JanelaConversor::Icone::Exclamacao);
    } catch (const LigacoesNaoAbertas &e) {
        // The connection's box said why; the report says where the run
        // stopped, in the same words.
        if (ficheiro && memoria)
            RelataPedidosFimExecucao({});
        if (ficheiro)
            EscreveRelatorio(QStringLiteral("Execução Terminada com Erro-> ") + linhaEmCurso + QStringLiteral(" -> ")
                             + (e.texto.isEmpty() ? QStringLiteral("a ligação à base de dados não abriu")
                                                  : NumaLinha(e.texto)));
    } catch (const ErroBD &e) {
        relataErro(e);
        MostraErro(janela, linhaEmCurso, e);
    } catch (const std::exception &e) {
        relataErro(e);
        MostraErro(janela, linhaEmCurso, e);
    }
}

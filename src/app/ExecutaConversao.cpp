#include "app/ExecutaConversao.h"

#include "app/Comandos.h"
#include "balances/ConverteSaldosIniciais.h"
#include "common/AcessoDados.h"
#include "common/DefinicaoGeral.h"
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
#include "exactlyonce/LinhasPorConcluir.h"
#include "exactlyonce/MemoriaExecucao.h"
#include "exactlyonce/TrabalhosForaConversao.h"
#include "master/ConverteBancosCaixasPagaComo.h"
#include "master/ConverteTabela.h"
#include "movements/ConverteTabelaMovimentos.h"

#include <QLocale>
#include <algorithm>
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
    CasasDecimais = LeCasasDecimais(ligacao);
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

// What earlier runs left for rows to do that no run has done yet, kept in
// the target so that neither an interruption nor a run's end loses it: the
// rows asked to convert again, what to run first while rows are unfinished
// (after a new copy, the rows of an earlier one ahead of them), and the
// commands outside Passo 3 whose work a delete undid.
// Read quietly at a run's error, whose message stands alone; a target that
// cannot be read then leaves the report without them.
struct Pendentes {
    std::vector<LinhaPorConverter> pedidos;
    OrdemConclusao ordem;
    std::vector<TrabalhoPorRefazer> trabalhos;
    bool lidos = false; // the target opened and was read
};

Pendentes LePendentes(JanelaConversor &janela, bool silencioso)
{
    Pendentes p;
    try {
        Ligacao ligacao;
        if (!AbreLigacaoSQL(ligacao, janela.Servidor(), janela.BaseDados(), janela.Login(), janela.Password(),
                            QStringLiteral("SQL"), 10, 10, silencioso))
            return {};
        p.pedidos = LeLinhasPorConverter(ligacao);
        // The copy tells the rows that hold records of an earlier one.
        QString copia;
        {
            Ligacao staging;
            if (AbreLigacaoSQL(staging, janela.Servidor(), QStringLiteral("ZD_") + janela.BaseDados(), janela.Login(),
                               janela.Password(), QStringLiteral("SQL"), 10, 10, true))
                copia = LeIdentidadeCopia(staging);
            staging.Fecha();
        }
        p.ordem = LeOrdemConclusao(ligacao, copia);
        p.trabalhos = LeTrabalhosPorRefazer(ligacao);
        p.lidos = true;
        ligacao.Fecha();
    } catch (const std::exception &) {
        if (!silencioso)
            throw;
        return {};
    }
    return p;
}

// The rows asked for, for any motive (the unfinished ones among them), by
// key; none when the target does not open, which the rows then say.
QStringList LePedidas(JanelaConversor &janela, bool soPorConcluir)
{
    Ligacao ligacao;
    if (!AbreLigacaoSQL(ligacao, janela.Servidor(), janela.BaseDados(), janela.Login(), janela.Password(),
                        QStringLiteral("SQL"), 10, 10, true))
        return {};
    QStringList r;
    if (soPorConcluir) {
        r = LinhasPorConcluir(ligacao);
    } else {
        for (const LinhaPorConverter &p : LeLinhasPorConverter(ligacao))
            r << p.seccao;
    }
    ligacao.Fecha();
    return r;
}

QString ChaveLinha(const JanelaConversor &janela, int linha)
{
    return janela.DestinoLinhaTabelas(linha).trimmed().toUpper();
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

// What a run that ends before its first row leaves undone, as a clause: every
// row ticked, by name.
QString NadaConvertido(const JanelaConversor &janela)
{
    return TextoLinhasNaoConvertidas(LinhasMarcadas(janela));
}

// A run that ends before its first row: its heading in the report's file,
// what earlier runs left to do when the target opened, and its one box,
// whose words end the report (its box and its file).
void TerminaAntesDasLinhas(JanelaConversor &janela, const QString &texto, JanelaConversor::Icone icone,
                           bool destinoAberto)
{
    FicheiroRelatorio ficheiro(janela.Servidor(), janela.BaseDados(), ComandoExecucao, LinhasAConverter(janela));
    if (destinoAberto) {
        const Pendentes p = LePendentes(janela, true);
        RelataPedidosFimExecucao(p.pedidos, p.ordem, p.trabalhos);
    }
    TerminaAntesDoInicio(texto, icone);
}

// A run whose every row refused converted nothing: its closing message opens
// with the refusals, not as one that converted the rows (empty then).
QString AberturaDoFim(const QStringList &corridas, const MemoriaExecucao &memoria)
{
    const bool recusadas =
        !corridas.isEmpty() && std::all_of(corridas.begin(), corridas.end(), [&](const QString &chave) {
            return std::any_of(memoria.recusas.begin(), memoria.recusas.end(),
                               [&](const MemoriaExecucao::Recusa &r) { return r.chave == chave; });
        });
    return recusadas ? QString() : QStringLiteral("Fim da Conversão das Tabelas Seleccionadas.");
}

// A staging copy that did not end is said before anything of the run, and
// alone: no row would read it, so none is run to say so in its own words
// (a missing substitute product, say) first. A staging database that does
// not open is left to the rows, whose connections say so. The text of its
// box; empty when the copy is whole.
QString CopiaIncompleta(JanelaConversor &janela)
{
    const QString base = QStringLiteral("ZD_") + janela.BaseDados();
    Ligacao staging;
    if (!AbreLigacaoSQL(staging, janela.Servidor(), base, janela.Login(), janela.Password(), QStringLiteral("SQL"), 10,
                        10, true))
        return QString();
    const bool completa = CopiaCompleta(staging);
    staging.Fecha();
    if (completa)
        return QString();
    QString feito = NadaConvertido(janela);
    feito[0] = feito.at(0).toUpper();
    return TextoCopiaIncompleta(base) + QLatin1Char('\n') + feito + QLatin1Char('.');
}

// What ends the run before its question, in the words of its box: the target
// that does not open, its settings that cannot be read, a copy that did not
// end. Nothing is converted yet: every row ticked is named.
struct FimAntecipado {
    QString texto;
    JanelaConversor::Icone icone;
    bool destinoAberto = true; // what earlier runs left to do can be read
};

std::optional<FimAntecipado> AntesDaPergunta(JanelaConversor &janela)
{
    try {
        Ligacao ligacao;
        try {
            ligacao.Abre(janela.Servidor(), janela.BaseDados(), janela.Login(), janela.Password(), 10, 10);
        } catch (const ErroBD &e) {
            ligacao.Fecha();
            return FimAntecipado{TextoFalhaLigacao(janela.Servidor(), janela.BaseDados(), e, NadaConvertido(janela)),
                                 JanelaConversor::Icone::Erro, false};
        }
        CarregaDefinicoes(ligacao);
        ligacao.Fecha();
        if (const QString copia = CopiaIncompleta(janela); !copia.isEmpty())
            return FimAntecipado{copia, JanelaConversor::Icone::Exclamacao};
    } catch (const std::exception &e) {
        return FimAntecipado{TextoErroFinal(e, NadaConvertido(janela)), JanelaConversor::Icone::Erro};
    }
    return std::nullopt;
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
    // What the run has converted, for an error to name what it leaves.
    const ExecucaoLista execucao;
    QStringList corridas; // the keys of the rows run, each once
    QString linhaEmCurso; // as the list shows it
    // What the run's rows share (the answers to the VAT question among
    // them), forgotten when it ends.
    std::optional<MemoriaExecucao> memoria;
    // What the rows run so far asked for stays asked, and an unfinished row
    // is named as the closing message would; a database that did not open is
    // not tried again.
    const auto relataPedidos = [&](bool leDestino) {
        if (!ficheiro || !memoria)
            return;
        const Pendentes p = leDestino ? LePendentes(janela, true) : Pendentes{};
        RelataPedidosFimExecucao(p.pedidos, p.ordem, p.trabalhos);
    };
    const auto relataErro = [&](const std::exception &e) {
        if (!ficheiro)
            return;
        relataPedidos(true);
        RelataErroFinal(linhaEmCurso, e);
    };
    // An error that no converter handles ends the whole run; what was
    // written before it stays written.
    try {
        if (const std::optional<FimAntecipado> fim = AntesDaPergunta(janela)) {
            TerminaAntesDasLinhas(janela, fim->texto, fim->icone, fim->destinoAberto);
            return;
        }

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

        const auto converte = [&](int linha) {
            linhaEmCurso = janela.TextoLinhaTabelas(linha);
            if (!corridas.contains(ChaveLinha(janela, linha)))
                corridas << ChaveLinha(janela, linha);
            {
                const LinhaEmCurso onde(linhaEmCurso, linha);
                ConverteLinha(janela, linha);
            }
            linhaEmCurso.clear();
        };
        // A row started and not finished holds every other: ticked, it runs
        // first (then again in its place only if still asked for), the
        // others after it in list order.
        const QStringList porConcluir = LePedidas(janela, true);
        std::vector<bool> primeiro(static_cast<std::size_t>(linhas));
        for (int linha = 0; linha < linhas; ++linha) {
            if (!anunciadas[static_cast<std::size_t>(linha)] || !porConcluir.contains(ChaveLinha(janela, linha)))
                continue;
            primeiro[static_cast<std::size_t>(linha)] = true;
            janela.SeleccionaLinhaTabelas(linha);
            janela.ProcessaEventos();
            converte(linha);
        }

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
            // Still unfinished (refused until the rows above it ran), or asked for again by a delete since.
            if (primeiro[static_cast<std::size_t>(linha)] && !LePedidas(janela, false).contains(ChaveLinha(janela, linha)))
                continue;
            converte(linha);
        }

        // What the rows had to say to the user (rows refused, rows to run
        // again, allocations removed): once, here, not a box per row.
        const Pendentes pendentes = LePendentes(janela, false);
        RelataPedidosFimExecucao(pendentes.pedidos, pendentes.ordem, pendentes.trabalhos);
        const QString avisos = TextoFimExecucao(pendentes.pedidos, pendentes.ordem, pendentes.trabalhos);
        // The tabs whose work a delete undid say so until it is done again.
        if (pendentes.lidos)
            MostraTrabalhosPorRefazer(pendentes.trabalhos);
        const QString fim = AberturaDoFim(corridas, *memoria);
        if (avisos.isEmpty())
            janela.MensagemFinal(fim, JanelaConversor::Icone::Informacao);
        else
            janela.MensagemFinal(fim.isEmpty() ? avisos : fim + QStringLiteral("\n\n") + avisos,
                                 JanelaConversor::Icone::Exclamacao);
    } catch (const LigacoesNaoAbertas &e) {
        // What the rows run so far asked for stays asked; then the
        // connection's box, its words the report's last line, where the run
        // stopped. The target is read unless it is what did not open.
        relataPedidos(!e.baseDados.isEmpty() && e.baseDados.compare(janela.BaseDados(), Qt::CaseInsensitive) != 0);
        if (!e.dito && !e.texto.isEmpty())
            TerminaAntesDoInicio(e.texto, JanelaConversor::Icone::Erro, linhaEmCurso);
        else if (ficheiro)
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

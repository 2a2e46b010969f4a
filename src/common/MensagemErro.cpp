#include "common/MensagemErro.h"

#include "common/Janela.h"
#include "common/Texto.h"
#include "db/Dialecto.h"
#include "db/ErroBD.h"

namespace {

QString &Linha()
{
    static QString linha;
    return linha;
}

int &Indice()
{
    static int indice = -1;
    return indice;
}

QString Tecnico(const ErroBD &erro)
{
    return QStringLiteral("\n\nErro ") + QString::number(erro.Numero()) + QStringLiteral(": ") + erro.Descricao();
}

QString NomeBase(const QString &base)
{
    return base.isEmpty() ? QStringLiteral("a base de dados") : QStringLiteral("a base de dados \"%1\"").arg(base);
}

int Posicao(const JanelaConversor &janela, const QString &texto)
{
    for (int l = 0; l < janela.NumeroLinhasTabelas(); ++l)
        if (janela.TextoLinhaTabelas(l) == texto)
            return l;
    return -1;
}

QString Maiuscula(QString texto)
{
    if (!texto.isEmpty())
        texto[0] = texto.at(0).toUpper();
    return texto;
}

ExecucaoLista *&ExecucaoActual()
{
    static ExecucaoLista *actual = nullptr;
    return actual;
}

} // namespace

ExecucaoLista::ExecucaoLista() : anterior_(ExecucaoActual())
{
    ExecucaoActual() = this;
}

ExecucaoLista::~ExecucaoLista()
{
    ExecucaoActual() = anterior_;
}

ExecucaoLista *ExecucaoLista::Actual()
{
    return ExecucaoActual();
}

LinhaEmCurso::LinhaEmCurso(const QString &linha, int indice)
    : anterior_(Linha()), indiceAnterior_(Indice()), excepcoes_(std::uncaught_exceptions())
{
    Linha() = linha;
    Indice() = indice;
    if (ExecucaoLista *e = ExecucaoLista::Actual(); e && indice >= 0)
        e->emCurso_ = indice;
}

LinhaEmCurso::~LinhaEmCurso()
{
    // Left by an error, the row stays the one the run was converting.
    if (ExecucaoLista *e = ExecucaoLista::Actual(); e && Indice() >= 0 && std::uncaught_exceptions() == excepcoes_) {
        e->convertidas_.insert(Indice());
        e->emCurso_ = -1;
    }
    Linha() = anterior_;
    Indice() = indiceAnterior_;
}

QString LinhaEmCurso::Actual()
{
    return Linha();
}

QStringList LinhaEmCurso::NaoConvertidas()
{
    if (Linha().isEmpty())
        return {};
    const ExecucaoLista *execucao = ExecucaoLista::Actual();
    const int emCurso = Indice() >= 0 || !execucao ? Indice() : execucao->emCurso_;
    QStringList linhas = OutrasNaoConvertidas();
    // The row itself in its place in the list.
    qsizetype antes = 0;
    if (emCurso >= 0)
        while (antes < linhas.size() && Posicao(frmConversor(), linhas.at(antes)) < emCurso)
            ++antes;
    linhas.insert(antes, Linha());
    return linhas;
}

QStringList LinhaEmCurso::OutrasNaoConvertidas()
{
    const ExecucaoLista *execucao = ExecucaoLista::Actual();
    QStringList linhas;
    if (!execucao && (Linha().isEmpty() || Indice() < 0))
        return linhas;
    // Read now: the user may have ticked rows further down while the run went.
    const JanelaConversor &janela = frmConversor();
    if (!execucao) {
        for (int l = Indice() + 1; l < janela.NumeroLinhasTabelas(); ++l)
            if (janela.LinhaTabelasMarcada(l))
                linhas << janela.TextoLinhaTabelas(l);
        return linhas;
    }
    const int emCurso = Indice() >= 0 ? Indice() : execucao->emCurso_;
    for (int l = 0; l < janela.NumeroLinhasTabelas(); ++l)
        if (l != emCurso && janela.LinhaTabelasMarcada(l) && !execucao->convertidas_.contains(l))
            linhas << janela.TextoLinhaTabelas(l);
    return linhas;
}

QString TextoLinhasNaoConvertidas(const QStringList &linhas)
{
    if (linhas.isEmpty())
        return QStringLiteral("nenhuma linha foi convertida");
    QStringList nomes;
    for (const QString &l : linhas)
        nomes << QLatin1Char('"') + l.trimmed() + QLatin1Char('"');
    if (nomes.size() == 1)
        return QStringLiteral("a linha ") + nomes.first() + QStringLiteral(" não foi convertida");
    return QStringLiteral("as linhas ") + ListaComE(nomes) + QStringLiteral(" não foram convertidas");
}

QString CausaErro(const ErroBD &erro)
{
    if (erro.TipoErro() == ErroBD::Tipo::Bloqueio)
        return NomeBase(erro.BaseDados()) + QStringLiteral(" está bloqueada por outro programa ou outra ligação");
    if (erro.TipoErro() == ErroBD::Tipo::SnapshotDesligado)
        return NomeBase(erro.BaseDados())
               + QStringLiteral(" deixou de permitir o isolamento de instantâneo (snapshot) durante a execução");
    return QString();
}

QString TextoErroFinal(const std::exception &excepcao, const QString &efeito)
{
    const QString linha = LinhaEmCurso::Actual().trimmed();
    // Inside a run's row: that row unfinished, the others ticked unconverted.
    const QStringList outras = linha.isEmpty() || !efeito.isEmpty() ? QStringList() : LinhaEmCurso::OutrasNaoConvertidas();
    const QString outrasTexto = outras.isEmpty() ? QString() : TextoLinhasNaoConvertidas(outras);
    QString desfeito = efeito;
    if (desfeito.isEmpty() && !linha.isEmpty())
        desfeito = QStringLiteral("a linha \"%1\" não foi concluída").arg(linha)
                   + (outrasTexto.isEmpty() ? QString() : QStringLiteral("; ") + outrasTexto);
    desfeito = desfeito.isEmpty() ? QString() : Maiuscula(desfeito) + QLatin1Char('.');
    const auto *erroBD = dynamic_cast<const ErroBD *>(&excepcao);
    if (!erroBD)
        return QString::number(ErrosBD::Generico) + QLatin1Char('\n') + QString::fromUtf8(excepcao.what())
               + (desfeito.isEmpty() ? QString() : QLatin1Char('\n') + desfeito);
    const ErroBD &erro = *erroBD;
    const QString causa = CausaErro(erro);
    if (causa.isEmpty())
        return QString::number(erro.Numero()) + QLatin1Char('\n') + erro.Descricao()
               + (desfeito.isEmpty() ? QString() : QLatin1Char('\n') + desfeito);
    // The sentence names the row; what follows it, the others.
    const QString depois = !efeito.isEmpty() ? Maiuscula(efeito) + QLatin1Char('.')
                           : outrasTexto.isEmpty() ? QString()
                                                   : Maiuscula(outrasTexto) + QLatin1Char('.');
    const QString ditoDepois = depois.isEmpty() ? QString() : QLatin1Char(' ') + depois;
    const QString feito = linha.isEmpty() ? QStringLiteral("o comando não foi concluído")
                                          : QStringLiteral("a linha \"%1\" não foi concluída").arg(linha);
    const QString repete = linha.isEmpty() ? QStringLiteral("execute-o de novo") : QStringLiteral("execute-a de novo");
    if (erro.TipoErro() == ErroBD::Tipo::SnapshotDesligado) {
        // Only the database's administrator can allow it again.
        const QString comando = erro.BaseDados().isEmpty()
                                    ? QString()
                                    : QStringLiteral(" (ALTER DATABASE %1 SET ALLOW_SNAPSHOT_ISOLATION ON)")
                                          .arg(DialectoSqlServer().Identificador(erro.BaseDados()));
        return Maiuscula(causa) + QStringLiteral(": ") + feito
               + QStringLiteral("; peça ao administrador do servidor que volte a permitir o isolamento de instantâneo "
                                "nessa base de dados")
               + comando + QStringLiteral(" e ") + repete + QLatin1Char('.') + ditoDepois + Tecnico(erro);
    }
    return Maiuscula(causa) + QStringLiteral(": ") + feito + QStringLiteral("; ") + repete
           + QStringLiteral(" quando a base de dados ficar livre.") + ditoDepois + Tecnico(erro);
}

QString TextoFalhaLigacao(const QString &servidor, const QString &baseDados, const ErroBD &erro, const QString &efeito)
{
    QString causa = CausaErro(erro);
    if (causa.isEmpty()) {
        const bool embebido = servidor.trimmed().startsWith(QStringLiteral("sqlite:"), Qt::CaseInsensitive);
        if (erro.Numero() == ErrosBD::BaseInexistente)
            causa = NomeBase(baseDados) + (embebido ? QStringLiteral(" não existe neste servidor")
                                                    : QStringLiteral(" não existe neste servidor ou o login não "
                                                                     "tem acesso a ela"));
        else if (erro.Numero() == ErrosBD::NomeInvalido)
            causa = QStringLiteral("o nome da base de dados \"%1\" não é válido").arg(baseDados);
        else
            causa = QStringLiteral("não foi possível abrir ") + NomeBase(baseDados);
    }
    QString texto = QStringLiteral("Falnha na Ligação à Base de Dados (") + servidor + QStringLiteral("): ") + causa;
    if (const QStringList linhas = LinhaEmCurso::NaoConvertidas(); !linhas.isEmpty())
        texto += QStringLiteral("; ") + TextoLinhasNaoConvertidas(linhas);
    if (!efeito.isEmpty())
        texto += QStringLiteral("; ") + efeito;
    return texto + QLatin1Char('.') + Tecnico(erro);
}

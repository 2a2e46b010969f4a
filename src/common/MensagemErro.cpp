#include "common/MensagemErro.h"

#include "db/Dialecto.h"
#include "db/ErroBD.h"

namespace {

QString &Linha()
{
    static QString linha;
    return linha;
}

QString Tecnico(const ErroBD &erro)
{
    return QStringLiteral("\n\nErro ") + QString::number(erro.Numero()) + QStringLiteral(": ") + erro.Descricao();
}

QString NomeBase(const QString &base)
{
    return base.isEmpty() ? QStringLiteral("a base de dados") : QStringLiteral("a base de dados \"%1\"").arg(base);
}

QString Maiuscula(QString texto)
{
    if (!texto.isEmpty())
        texto[0] = texto.at(0).toUpper();
    return texto;
}

} // namespace

LinhaEmCurso::LinhaEmCurso(const QString &linha) : anterior_(Linha())
{
    Linha() = linha;
}

LinhaEmCurso::~LinhaEmCurso()
{
    Linha() = anterior_;
}

QString LinhaEmCurso::Actual()
{
    return Linha();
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

QString TextoErroFinal(const std::exception &excepcao)
{
    const auto *erroBD = dynamic_cast<const ErroBD *>(&excepcao);
    if (!erroBD)
        return QString::number(ErrosBD::Generico) + QLatin1Char('\n') + QString::fromUtf8(excepcao.what());
    const ErroBD &erro = *erroBD;
    const QString causa = CausaErro(erro);
    if (causa.isEmpty())
        return QString::number(erro.Numero()) + QLatin1Char('\n') + erro.Descricao();
    const QString linha = LinhaEmCurso::Actual();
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
               + comando + QStringLiteral(" e ") + repete + QLatin1Char('.') + Tecnico(erro);
    }
    return Maiuscula(causa) + QStringLiteral(": ") + feito + QStringLiteral("; ") + repete
           + QStringLiteral(" quando a base de dados ficar livre.") + Tecnico(erro);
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
    if (const QString linha = LinhaEmCurso::Actual(); !linha.isEmpty())
        texto += QStringLiteral("; a linha \"%1\" não foi convertida").arg(linha);
    if (!efeito.isEmpty())
        texto += QStringLiteral("; ") + efeito;
    return texto + QLatin1Char('.') + Tecnico(erro);
}

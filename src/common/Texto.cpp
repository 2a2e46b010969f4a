#include "common/Texto.h"

QString PreencheTexto(const QString &texto, int16_t &tamanho, QString &preenche, bool esquerda)
{
    if (preenche.isEmpty())
        preenche = QStringLiteral("0");
    const QString t = texto.trimmed();
    const int n = static_cast<int>(t.size());
    if (n > tamanho)
        tamanho = static_cast<int16_t>(n);
    if (n >= tamanho)
        return t;
    const QString enchimento(tamanho - n, preenche.at(0));
    return esquerda ? enchimento + t : t + enchimento;
}

QString SubstituiCaracter(const QString &texto, const QString &caracter, const QString &substituto)
{
    if (texto.trimmed().isEmpty())
        return QString();
    if (caracter.size() != 1)
        return texto;
    QString r;
    r.reserve(texto.size());
    for (QChar c : texto) {
        if (c == caracter.at(0))
            r += substituto;
        else
            r += c;
    }
    return r;
}

#pragma once

#include <QFont>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>

class QComboBox;

// A drop-down for choosing one code out of a fixed list. Its options come as
// one text, per option "key:description;"; it shows the descriptions and
// answers with the key of the chosen one. It knows nothing of its users.
class SelOpta : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString Lista READ Lista WRITE DefineLista)
    Q_PROPERTY(QString Chave READ Chave WRITE DefineChave)
    Q_PROPERTY(bool Found READ Found)

public:
    explicit SelOpta(QWidget *pai = nullptr);

    QString Lista() const { return lista_; }
    void DefineLista(const QString &lista);

    QString Chave() const;
    void DefineChave(const QString &chave);

    bool Enabled() const { return isEnabled(); }
    void DefineEnabled(bool activo) { setEnabled(activo); }

    QFont Fonte() const;
    void DefineFonte(const QFont &fonte);

    bool Found() const { return encontrou_; }
    void Refresh() { update(); }

    int NumOpcoes() const { return numOpcoes_; }
    // Index 0 stays empty; option n (from 1) is at index n.
    const QStringList &Chaves() const { return chaves_; }
    const QStringList &Descricoes() const { return descricoes_; }

    // The properties kept with a container's design ("Lista", "Enabled", "Fonte").
    void LePropriedades(const QVariantMap &propriedades);
    QVariantMap GuardaPropriedades() const;

    QComboBox *Combo1() const { return combo_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // Every key pressed in the list; a handler may change the key the list gets
    // (0 drops it).
    void KeyPress(qint16 &KeyAscii);
    // The user clicked an option.
    void SelClick();

protected:
    void resizeEvent(QResizeEvent *evento) override;
    bool eventFilter(QObject *objecto, QEvent *evento) override;

private:
    void CarregaLista(const QString &lista);
    void AjustaTamanho();
    void AvisaSeleccao();
    bool AvisaTecla(QEvent *evento);

    QComboBox *combo_;
    QString lista_;
    int numOpcoes_ = 0;
    QStringList chaves_;
    QStringList descricoes_;
    bool encontrou_ = false;
    bool reenviando_ = false;
};

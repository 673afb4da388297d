import { Construction } from 'lucide-react';

// Stands in for a view until its own issue builds it.
export function ViewPlaceholder({ name }: { name: string }) {
  return (
    <section className="view-placeholder" data-view={name}>
      <Construction size={28} className="view-placeholder__icon" />
      <h2 className="view-placeholder__title">{name}</h2>
      <p className="view-placeholder__text">This view is not available yet.</p>
    </section>
  );
}

document.getElementById('root').dataset.ready = 'yes';
export const greeting = 'héllo';
